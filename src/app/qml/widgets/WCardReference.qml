import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumidex

// A compact card showing only the title.
Pane {
    id: reference
    property string title
    signal triggered()
    padding: 10
    // The mouse area is a second child, so the pane does not size itself from the label.
    contentHeight: label.implicitHeight
    Material.elevation: 1
    Label {
        id: label
        width: parent.width
        text: reference.title
        textFormat: Text.PlainText
        font.pixelSize: 14
        lineHeight: 1.6
        wrapMode: Text.Wrap
        maximumLineCount: 5
        elide: Text.ElideRight
    }
    MouseArea {
        anchors.fill: parent
        onClicked: reference.triggered()
    }
}

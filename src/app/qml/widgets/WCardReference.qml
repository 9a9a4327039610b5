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
    Material.elevation: 1
    Label {
        width: parent.width
        text: reference.title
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

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Lumidex

// A dense row of the tags and projects lists: "name(count)" and small
// buttons at its end. The name is the user's text, drawn as plain text.
ItemDelegate {
    id: row
    required property string itemId
    required property string name
    required property int cardCount
    required property bool pinned
    // A project whose folders cannot be read; its name is still shown.
    required property bool damaged
    default property alias buttons: buttonRow.data
    width: ListView.view ? ListView.view.width : implicitWidth
    height: 44
    padding: 0
    leftPadding: 16
    rightPadding: 8

    contentItem: RowLayout {
        spacing: 4
        Label {
            objectName: "rowLabel"
            Layout.fillWidth: true
            textFormat: Text.PlainText
            elide: Text.ElideRight
            text: row.name + "(" + row.cardCount + ")"
        }
        Label {
            objectName: "damagedMark"
            visible: row.damaged
            color: Material.color(Material.Red)
            font.pixelSize: 12
            text: qsTr("Damaged")
        }
        Row {
            id: buttonRow
            Layout.alignment: Qt.AlignVCenter
        }
    }

    // The divider between rows.
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Material.dividerColor
    }
}

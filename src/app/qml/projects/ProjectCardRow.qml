import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Lumidex

// A card of a project folder: title, one line of its content, then remove,
// move to another folder and the drag handle.
Item {
    id: row
    objectName: "projectCardRow"
    property string nodeId
    property string title
    property string subtitle
    property bool actionsEnabled: true
    readonly property alias handle: handle

    signal removeClicked()
    signal moveClicked()

    implicitHeight: 56

    Rectangle {
        // The thin divider above each card.
        width: parent.width
        height: 1
        color: Material.dividerColor
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 24
        anchors.rightMargin: 4
        spacing: 0

        Column {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 2
            Label {
                objectName: "cardRowTitle"
                width: parent.width
                elide: Text.ElideRight
                textFormat: Text.PlainText
                font.pixelSize: 15
                text: row.title
            }
            Label {
                width: parent.width
                elide: Text.ElideRight
                maximumLineCount: 1
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: Material.hintTextColor
                text: row.subtitle
            }
        }
        ToolButton {
            objectName: "cardRemoveButton"
            enabled: row.actionsEnabled
            font.family: Icons.family
            font.pixelSize: 18
            text: Icons.deleteIcon
            Material.foreground: Material.hintTextColor
            onClicked: row.removeClicked()
        }
        ToolButton {
            objectName: "cardMoveButton"
            enabled: row.actionsEnabled
            font.family: Icons.family
            font.pixelSize: 18
            text: Icons.wrapText
            Material.foreground: Material.hintTextColor
            onClicked: row.moveClicked()
        }
        Label {
            id: handle
            objectName: "cardDragHandle"
            Layout.preferredWidth: 32
            Layout.fillHeight: true
            visible: row.actionsEnabled
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.family: Icons.family
            font.pixelSize: 18
            text: Icons.menu
            color: Material.hintTextColor
            HoverHandler { cursorShape: Qt.OpenHandCursor }
        }
    }
}

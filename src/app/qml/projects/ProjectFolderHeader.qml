import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Lumidex

// A folder's header in the project screen: name, card count, description,
// then delete, edit, open/close and the drag handle.
Rectangle {
    id: header
    objectName: "projectFolderHeader"
    property string nodeId
    property string title
    property string subtitle
    property int cardCount
    property bool expanded: true
    property bool actionsEnabled: true
    // Where a drag starts (the drag itself is the screen's).
    readonly property alias handle: handle

    signal removeClicked()
    signal editClicked()
    signal toggleClicked()

    implicitHeight: Math.max(48, column.implicitHeight + 16)
    color: Material.theme === Material.Dark ? "#262626" : "#f5f5f5"

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 4
        spacing: 0

        Column {
            id: column
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 2
            Label {
                objectName: "folderTitle"
                width: parent.width
                elide: Text.ElideRight
                textFormat: Text.PlainText
                font.pixelSize: 16
                font.bold: true
                text: header.title + "(" + header.cardCount + ")"
            }
            Label {
                objectName: "folderDescription"
                width: parent.width
                visible: header.subtitle.length > 0
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: Material.hintTextColor
                text: header.subtitle
            }
        }
        ToolButton {
            objectName: "folderDeleteButton"
            enabled: header.actionsEnabled
            font.family: Icons.family
            font.pixelSize: 18
            text: Icons.deleteIcon
            Material.foreground: Material.hintTextColor
            onClicked: header.removeClicked()
        }
        ToolButton {
            objectName: "folderEditButton"
            enabled: header.actionsEnabled
            font.family: Icons.family
            font.pixelSize: 18
            text: Icons.edit
            Material.foreground: Material.hintTextColor
            onClicked: header.editClicked()
        }
        ToolButton {
            objectName: "folderExpandButton"
            enabled: header.actionsEnabled
            font.family: Icons.family
            font.pixelSize: 22
            text: header.expanded ? Icons.expandLess : Icons.expandMore
            onClicked: header.toggleClicked()
        }
        Label {
            id: handle
            objectName: "folderDragHandle"
            Layout.preferredWidth: 32
            Layout.fillHeight: true
            visible: header.actionsEnabled
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.family: Icons.family
            font.pixelSize: 20
            text: Icons.menu
            color: Material.hintTextColor
            HoverHandler { cursorShape: Qt.OpenHandCursor }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumidex

// The search history: the queries with which results were opened, most
// recent first. Read when the view is built; a tap hands the entry back, the
// delete button removes it.
ListView {
    id: list
    objectName: "searchHistory"
    required property SearchController controller
    signal tapped(string entry)

    model: controller.history
    implicitHeight: contentHeight + 8
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: WScrollBar {}
    Component.onCompleted: controller.reloadHistory()

    footer: Item {
        width: list.width
        height: list.count > 3 ? Window.height * 0.3 : 0
    }

    delegate: Column {
        id: row
        required property int index
        required property string modelData
        width: ListView.view.width

        ItemDelegate {
            objectName: "historyEntry"
            width: parent.width
            topPadding: 6
            bottomPadding: 6
            leftPadding: 16
            rightPadding: 4
            onClicked: list.tapped(row.modelData)
            contentItem: Item {
                implicitHeight: Math.max(entryText.implicitHeight, deleteButton.implicitHeight)
                Label {
                    id: entryText
                    objectName: "historyText"
                    anchors.left: parent.left
                    anchors.right: deleteButton.left
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    text: row.modelData
                    font.pixelSize: 13
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                ToolButton {
                    id: deleteButton
                    objectName: "historyDelete"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    implicitWidth: 32
                    implicitHeight: 32
                    padding: 0
                    font.family: Icons.family
                    font.pixelSize: 16
                    text: Icons.deleteIcon
                    Material.foreground: Material.hintTextColor
                    onClicked: list.controller.deleteHistoryEntry(row.modelData)
                }
            }
        }
        Rectangle {
            width: parent.width
            height: 1
            color: Material.dividerColor
            visible: row.index < list.count - 1
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumidex

// "Move to folder": the project's folders in order; the card's own folder is
// shown but cannot be chosen.
Dialog {
    id: dialog
    objectName: "moveToFolderDialog"
    property CardsOfProjectController controller
    property string cardId
    property var choices: []
    anchors.centerIn: Overlay.overlay
    width: Math.min(420, Overlay.overlay ? Overlay.overlay.width - 48 : 420)
    height: Math.min(implicitHeight, Overlay.overlay ? Overlay.overlay.height - 96 : 600)
    modal: true
    title: qsTr("Move to folder")
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    function openFor(id) {
        cardId = id
        choices = controller.folderChoices(id)
        open()
    }

    ListView {
        implicitHeight: contentHeight
        width: parent.width
        height: parent.height
        clip: true
        model: dialog.choices
        delegate: Column {
            required property var modelData
            width: ListView.view.width
            ItemDelegate {
                objectName: "folderChoice"
                property string folderId: modelData.id
                width: parent.width
                enabled: !modelData.current
                contentItem: Label {
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    text: modelData.name
                    color: modelData.current ? Material.hintTextColor : Material.foreground
                }
                onClicked: {
                    dialog.close()
                    dialog.controller.moveCardToFolder(dialog.cardId, modelData.id)
                }
            }
            Rectangle { width: parent.width; height: 1; color: Material.dividerColor }
        }
    }
}

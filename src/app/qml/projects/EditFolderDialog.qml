import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumidex

// Renames a folder and sets its description.
Dialog {
    id: dialog
    objectName: "editFolderDialog"
    property CardsOfProjectController controller
    property string folderId
    anchors.centerIn: Overlay.overlay
    width: Math.min(420, Overlay.overlay ? Overlay.overlay.width - 48 : 420)
    modal: true
    title: qsTr("Edit project")
    closePolicy: Popup.CloseOnEscape

    function openFor(id) {
        folderId = id
        const fields = controller.folderFields(id)
        open()
        form.reset(fields.name || "", fields.description || "")
    }
    function accept() {
        if (!form.validate())
            return
        controller.editFolder(folderId, form.name, form.description)
        close()
    }

    ProjectFolderForm {
        id: form
        width: parent.width
    }

    footer: DialogButtonBox {
        Button {
            objectName: "folderDialogCancel"
            flat: true
            text: qsTr("Cancel")
            Material.foreground: Material.hintTextColor
            onClicked: dialog.close()
        }
        Button {
            objectName: "folderDialogOk"
            flat: true
            text: qsTr("Ok")
            Material.foreground: Material.accent
            onClicked: dialog.accept()
        }
    }
}

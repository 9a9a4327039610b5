import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumidex

// "Add folder": the new folder stands at the top of the project, open.
Dialog {
    id: dialog
    objectName: "addFolderDialog"
    property CardsOfProjectController controller
    anchors.centerIn: Overlay.overlay
    width: Math.min(420, Overlay.overlay ? Overlay.overlay.width - 48 : 420)
    modal: true
    title: qsTr("Add folder")
    closePolicy: Popup.CloseOnEscape
    onOpened: form.reset("", "")

    function accept() {
        if (!form.validate())
            return
        controller.addNewFolder(form.name, form.description)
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

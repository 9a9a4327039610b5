import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumidex

// The "Cancel"/"Ok" confirmation of showSimpleDialog; "Ok" runs the action,
// which closes the dialog when it is done.
Dialog {
    id: dialog
    objectName: "simpleDialog"
    anchors.centerIn: Overlay.overlay
    width: Math.min(420, parent.width - 48)
    modal: true
    Material.elevation: 24
    title: UiMessages.dialogTitle
    closePolicy: Popup.CloseOnEscape
    onRejected: UiMessages.closeDialog()
    // Created by the request it is to show.
    Component.onCompleted: if (UiMessages.dialogOpen) open()

    Connections {
        target: UiMessages
        function onDialogChanged() {
            if (UiMessages.dialogOpen)
                dialog.open()
            else
                dialog.close()
        }
    }

    Label {
        width: parent.width
        visible: text.length > 0
        wrapMode: Text.Wrap
        text: UiMessages.dialogContent
    }

    footer: DialogButtonBox {
        Button {
            objectName: "dialogCancel"
            flat: true
            text: qsTr("Cancel")
            Material.foreground: Material.hintTextColor
            onClicked: UiMessages.closeDialog()
        }
        Button {
            objectName: "dialogOk"
            flat: true
            text: qsTr("Ok")
            Material.foreground: Material.accent
            onClicked: UiMessages.confirmDialog()
        }
    }
}

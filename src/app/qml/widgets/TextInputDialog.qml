import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumidex

// One text field with "Cancel" and "Ok": new and renamed tags and projects.
// Enter accepts; the text is handed over as typed.
Dialog {
    id: dialog
    anchors.centerIn: Overlay.overlay
    width: Math.min(420, parent.width - 48)
    modal: true
    Material.elevation: 24
    closePolicy: Popup.CloseOnEscape
    property alias text: field.text
    property alias placeholderText: field.placeholderText
    signal submitted(string text)

    function openWith(initialText) {
        field.text = initialText
        open()
    }
    onOpened: {
        field.forceActiveFocus()
        field.selectAll()
    }

    TextField {
        id: field
        objectName: "nameField"
        width: parent.width
        onAccepted: okButton.clicked()
    }

    footer: DialogButtonBox {
        Button {
            objectName: "nameCancel"
            flat: true
            text: qsTr("Cancel")
            Material.foreground: Material.hintTextColor
            onClicked: dialog.close()
        }
        Button {
            id: okButton
            objectName: "nameOk"
            flat: true
            text: qsTr("Ok")
            Material.foreground: Material.accent
            onClicked: {
                const text = field.text
                dialog.close()
                dialog.submitted(text)
            }
        }
    }
}

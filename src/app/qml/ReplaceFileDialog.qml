import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumidex

// "Replace "name"?" before a save goes over an existing file. Enter
// replaces, Escape cancels.
Dialog {
    id: dialog
    objectName: "replaceFileDialog"
    property string fileName
    signal replace()

    anchors.centerIn: Overlay.overlay
    width: Math.min(420, Overlay.overlay ? Overlay.overlay.width - 48 : 420)
    modal: true
    focus: true
    Material.elevation: 24
    closePolicy: Popup.CloseOnEscape

    onOpened: question.forceActiveFocus()

    Label {
        id: question
        objectName: "replaceQuestion"
        width: parent.width
        wrapMode: Text.Wrap
        // The name is the user's: never markup.
        textFormat: Text.PlainText
        // A function, so that "$" in a name is not a replacement pattern.
        text: qsTr("Replace \"@name\"?").replace("@name", () => dialog.fileName)
        focus: true
        Keys.onReturnPressed: replaceButton.clicked()
        Keys.onEnterPressed: replaceButton.clicked()
    }

    footer: DialogButtonBox {
        Button {
            objectName: "replaceCancel"
            flat: true
            text: qsTr("Cancel")
            Material.foreground: Material.hintTextColor
            onClicked: dialog.close()
        }
        Button {
            id: replaceButton
            objectName: "replaceOk"
            flat: true
            text: qsTr("Replace")
            Material.foreground: Material.accent
            onClicked: {
                dialog.close()
                dialog.replace()
            }
        }
    }
}

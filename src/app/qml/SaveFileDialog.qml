import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Lumidex

// "Save as": the path to write, prefilled with the suggested name, and a
// folder browser. Stands in for the platform save dialog, whose Qt Quick
// fallback has no file name field in this Qt version.
Dialog {
    id: dialog
    property string fileName
    property url folder
    property BackupController controller
    signal chosen(url file)

    anchors.centerIn: Overlay.overlay
    width: Math.min(520, Overlay.overlay ? Overlay.overlay.width - 32 : 520)
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape

    function start(name) {
        fileName = name
        pathField.text = dialog.controller.joinPath(dialog.controller.localPath(folder), name)
        open()
        pathField.forceActiveFocus()
        pathField.select(pathField.text.length - name.length, pathField.text.length)
    }
    function save() {
        if (pathField.text.trim().length === 0)
            return
        close()
        chosen(dialog.controller.fileUrl(pathField.text.trim()))
    }

    ColumnLayout {
        width: parent.width
        spacing: 8
        RowLayout {
            Layout.fillWidth: true
            TextField {
                TextEditMenu {}
                id: pathField
                objectName: "savePathField"
                Layout.fillWidth: true
                selectByMouse: true
                onAccepted: dialog.save()
            }
            Button {
                objectName: "browseFolderButton"
                flat: true
                text: qsTr("Browse")
                onClicked: folderDialog.start()
            }
        }
    }

    FilePickerDialog {
        id: folderDialog
        title: qsTr("Choose a folder")
        pickFolder: true
        folder: dialog.folder
        controller: dialog.controller
        onChosen: file => pathField.text = dialog.controller.joinPath(
                      dialog.controller.localPath(file),
                      dialog.controller.fileNameOf(pathField.text))
    }

    footer: DialogButtonBox {
        Button {
            objectName: "saveCancel"
            flat: true
            text: qsTr("Cancel")
            Material.foreground: Material.hintTextColor
            onClicked: dialog.close()
        }
        Button {
            objectName: "saveOk"
            flat: true
            text: qsTr("Save")
            Material.foreground: Material.accent
            onClicked: dialog.save()
        }
    }
}

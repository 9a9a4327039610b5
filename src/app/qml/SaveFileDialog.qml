import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Lumidex

// "Save as": the path to write, prefilled with the suggested name, and a
// folder browser. Stands in for the platform save dialog, whose Qt Quick
// fallback has no file name field in this Qt version. An existing file is
// replaced only once the user said so.
Dialog {
    id: dialog
    property string fileName
    property url folder
    property BackupController controller
    // The file being looked at before it is chosen.
    property url checking
    signal chosen(url file)

    anchors.centerIn: Overlay.overlay
    width: Math.min(520, Overlay.overlay ? Overlay.overlay.width - 32 : 520)
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    // An answer arriving after the dialog went is for nobody.
    onClosed: checking = ""

    function start(name) {
        fileName = name
        pathField.text = dialog.controller.joinPath(dialog.controller.localPath(folder), name)
        open()
        pathField.forceActiveFocus()
        pathField.select(pathField.text.length - name.length, pathField.text.length)
    }
    function save() {
        if (pathField.text.trim().length === 0 || checking.toString().length > 0)
            return
        checking = dialog.controller.fileUrl(pathField.text.trim())
        dialog.controller.checkTarget(checking)
    }
    function choose(file) {
        close()
        chosen(file)
    }

    Connections {
        target: dialog.controller
        function onTargetChecked(file, exists) {
            if (file.toString() !== dialog.checking.toString())
                return
            dialog.checking = ""
            if (exists)
                replaceDialog.ask(file)
            else
                dialog.choose(file)
        }
    }

    ReplaceFileDialog {
        id: replaceDialog
        property url file
        function ask(target) {
            file = target
            fileName = dialog.controller.fileNameOf(dialog.controller.localPath(target))
            open()
        }
        onReplace: dialog.choose(file)
        // Back to the path, to choose another name.
        onClosed: if (dialog.opened) pathField.forceActiveFocus()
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

import QtQuick
import QtQuick.Controls
import Lumidex

// The dialogs of the backup entries and the controller doing their work.
// Each dialog is built the first time it is needed: most starts use none.
Item {
    id: page
    objectName: "backupDialogs"
    readonly property alias backup: backup
    readonly property url documents: backup.documentsFolder

    BackupController { id: backup }

    Loader {
        id: exportBackupDialog
        active: false
        sourceComponent: SaveFileDialog {
            objectName: "exportBackupDialog"
            title: qsTr("Export backup")
            folder: page.documents
            controller: backup
            onChosen: file => backup.exportBackupTo(file)
        }
    }
    Loader {
        id: importBackupDialog
        active: false
        sourceComponent: FilePickerDialog {
            objectName: "importBackupDialog"
            title: qsTr("Import backup")
            folder: page.documents
            controller: backup
            onChosen: file => backup.importFrom(file)
        }
    }
    Loader {
        id: exportMarkdownDialog
        active: false
        sourceComponent: SaveFileDialog {
            objectName: "exportMarkdownDialog"
            title: qsTr("Export as Markdown files")
            folder: page.documents
            controller: backup
            onChosen: file => backup.exportMarkdownTo(file)
        }
    }

    function dialog(loader) {
        loader.active = true
        return loader.item
    }
    function exportBackup() { dialog(exportBackupDialog).start(backup.backupFileName()) }
    function importBackup() { dialog(importBackupDialog).start() }
    function exportMarkdown() { dialog(exportMarkdownDialog).start(backup.markdownFileName()) }

    Loader {
        id: exportingDialog
        active: false
        sourceComponent: ExportingDialog {
            done: backup.progressDone
            total: backup.progressTotal
            visible: backup.exporting
        }
    }
    Connections {
        target: backup
        function onExportingChanged() {
            if (backup.exporting)
                exportingDialog.active = true
        }
    }
}

import QtQuick
import QtQuick.Controls
import Lumidex

// The dialogs of the backup entries and the controller doing their work.
Item {
    id: page
    objectName: "backupDialogs"
    readonly property alias backup: backup
    readonly property url documents: backup.documentsFolder

    BackupController { id: backup }

    SaveFileDialog {
        id: exportBackupDialog
        objectName: "exportBackupDialog"
        title: qsTr("Export backup")
        folder: page.documents
        controller: backup
        onChosen: file => backup.exportBackupTo(file)
    }
    FilePickerDialog {
        id: importBackupDialog
        objectName: "importBackupDialog"
        title: qsTr("Import backup")
        folder: page.documents
        controller: backup
        onChosen: file => backup.importFrom(file)
    }
    SaveFileDialog {
        id: exportMarkdownDialog
        objectName: "exportMarkdownDialog"
        title: qsTr("Export as Markdown files")
        folder: page.documents
        controller: backup
        onChosen: file => backup.exportMarkdownTo(file)
    }

    function exportBackup() { exportBackupDialog.start(backup.backupFileName()) }
    function importBackup() { importBackupDialog.start() }
    function exportMarkdown() { exportMarkdownDialog.start(backup.markdownFileName()) }

    ExportingDialog {
        done: backup.progressDone
        total: backup.progressTotal
        visible: backup.exporting
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Lumidex

// The settings drawer of the home list. For now it holds the backup
// entries: export and import of backup files and the Markdown export.
Drawer {
    id: drawer
    objectName: "settingsDrawer"
    width: Math.min(360, parent.width * 0.85)
    height: parent.height

    // The backup work and its dialogs live outside the drawer, which closes
    // as soon as an entry is chosen.
    property BackupDialogs dialogs
    readonly property BackupController backup: dialogs.backup

    // The entries are built when the drawer first shows: most starts never open it.
    onVisibleChanged: if (visible) entries.active = true

    Loader {
        id: entries
        anchors.fill: parent
        active: false
        sourceComponent: ColumnLayout {
            spacing: 0

            Label {
                Layout.fillWidth: true
                Layout.margins: 16
                text: qsTr("Settings")
                font.pixelSize: 20
                font.bold: true
            }
            MenuSeparator { Layout.fillWidth: true }
            ItemDelegate {
                objectName: "exportBackupEntry"
                Layout.fillWidth: true
                text: qsTr("Export backup")
                enabled: !drawer.backup.busy
                onClicked: {
                    drawer.close()
                    drawer.dialogs.exportBackup()
                }
            }
            ItemDelegate {
                objectName: "importBackupEntry"
                Layout.fillWidth: true
                text: qsTr("Import backup")
                enabled: !drawer.backup.busy
                onClicked: {
                    drawer.close()
                    drawer.dialogs.importBackup()
                }
            }
            ItemDelegate {
                objectName: "exportMarkdownEntry"
                Layout.fillWidth: true
                text: qsTr("Export as Markdown files")
                enabled: !drawer.backup.busy
                onClicked: {
                    drawer.close()
                    drawer.dialogs.exportMarkdown()
                }
            }
            MenuSeparator { Layout.fillWidth: true }
            ItemDelegate {
                id: trashEntry
                objectName: "trashEntry"
                Layout.fillWidth: true
                text: qsTr("Trash")
                contentItem: Row {
                    spacing: 16
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        font.family: Icons.family
                        font.pixelSize: 22
                        text: Icons.deleteOutline
                        opacity: 0.7
                    }
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        text: trashEntry.text
                    }
                }
                onClicked: {
                    drawer.close()
                    Navigation.toTrashScreen()
                }
            }
            BusyIndicator {
                objectName: "backupBusy"
                Layout.alignment: Qt.AlignHCenter
                running: drawer.backup.busy && !drawer.backup.exporting
                visible: running
            }
            Item { Layout.fillHeight: true }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Lumidex

// Shown instead of the card list while the card database cannot be read:
// the three ways out. Whatever is chosen, the damaged file stays aside.
FocusScope {
    id: screen
    objectName: "damagedDatabaseScreen"
    focus: true

    BackupDialogs { id: dialogs }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: 16

        Label {
            objectName: "damagedTitle"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            font.pixelSize: 22
            text: qsTr("The card database is damaged")
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            opacity: 0.7
            text: qsTr("Whatever you choose, the damaged file is kept beside the new one.")
        }
        Button {
            objectName: "restoreUndoCopyButton"
            Layout.fillWidth: true
            visible: DatabaseRecovery.hasUndoCopy
            enabled: !DatabaseRecovery.busy && !dialogs.backup.busy
            text: qsTr("Restore the newest undo copy")
            onClicked: DatabaseRecovery.restoreNewestUndoCopy()
        }
        Button {
            objectName: "importBackupButton"
            Layout.fillWidth: true
            enabled: !DatabaseRecovery.busy && !dialogs.backup.busy
            text: qsTr("Import a backup file")
            onClicked: dialogs.importBackup()
        }
        Button {
            objectName: "startEmptyButton"
            Layout.fillWidth: true
            enabled: !DatabaseRecovery.busy && !dialogs.backup.busy
            text: qsTr("Start empty")
            onClicked: DatabaseRecovery.startEmpty()
        }
    }
}

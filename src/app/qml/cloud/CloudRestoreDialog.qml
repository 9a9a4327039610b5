import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumidex

// The copies on the server, newest first; a copy made by another device
// after this one last uploaded shows in amber. Tapping one restores it.
Dialog {
    id: dialog
    objectName: "cloudRestoreDialog"
    required property CloudSyncController controller
    anchors.centerIn: Overlay.overlay
    width: Math.min(460, parent.width - 32)
    height: Math.min(560, parent.height - 64)
    modal: true
    title: qsTr("Restore backup")
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: controller.dismissBackupChoice()

    Connections {
        target: dialog.controller
        function onRestoreChanged() {
            if (dialog.controller.choosingBackup)
                dialog.open()
            else
                dialog.close()
        }
    }

    ListView {
        id: list
        objectName: "backupFileList"
        anchors.fill: parent
        clip: true
        model: dialog.controller.backupFiles
        ScrollBar.vertical: ScrollBar {}
        delegate: ItemDelegate {
            id: entry
            objectName: "backupFileEntry"
            required property var modelData
            required property int index
            readonly property color lineColor: modelData.newer ? "#FFA000" : Material.foreground
            width: ListView.view.width
            onClicked: dialog.controller.chooseBackup(index)
            contentItem: Column {
                spacing: 2
                Label {
                    objectName: "backupFileName"
                    width: parent.width
                    text: entry.modelData.name
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    color: entry.lineColor
                }
                Label {
                    text: entry.modelData.time
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: entry.lineColor
                }
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: Material.dividerColor
            }
        }
    }
}

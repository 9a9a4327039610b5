import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumidex

// "Restoring": a spinner the user cannot dismiss, shown while a restore runs.
Dialog {
    id: dialog
    objectName: "restoringDialog"
    required property CloudSyncController controller
    anchors.centerIn: Overlay.overlay
    modal: true
    title: qsTr("Restoring")
    closePolicy: Popup.NoAutoClose
    visible: controller.restoring

    BusyIndicator {
        anchors.horizontalCenter: parent.horizontalCenter
        running: dialog.visible
    }
}

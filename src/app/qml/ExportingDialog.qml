import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumidex

// The modal "Exporting" dialog: the user cannot dismiss it; it closes when
// the export has ended, however it ended.
Dialog {
    id: dialog
    objectName: "exportingDialog"
    property int done: 0
    property int total: 0
    anchors.centerIn: Overlay.overlay
    width: Math.min(360, Overlay.overlay ? Overlay.overlay.width - 48 : 360)
    modal: true
    closePolicy: Popup.NoAutoClose
    title: qsTr("Exporting")

    Column {
        width: parent.width
        spacing: 12
        ProgressBar {
            objectName: "exportingProgress"
            width: parent.width
            from: 0
            to: Math.max(1, dialog.total)
            value: dialog.done
            indeterminate: dialog.total === 0
        }
        Label {
            objectName: "exportingCount"
            text: Number(dialog.done).toLocaleString(Qt.locale(), "f", 0) + " / "
                  + Number(dialog.total).toLocaleString(Qt.locale(), "f", 0)
            opacity: 0.7
        }
    }
}

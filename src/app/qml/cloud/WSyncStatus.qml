import QtQuick
import QtQuick.Controls
import Lumidex

// The cloud backup's status as a suffix: "(unset)", "(connected)",
// "(syncing)", or "(failed)" in red.
Label {
    objectName: "syncStatusSuffix"
    textFormat: Text.PlainText
    color: CloudSyncState.failed ? "#e53935" : palette.text
    text: {
        switch (CloudSyncState.status) {
        case "connected": return qsTr("(connected)")
        case "syncing": return qsTr("(syncing)")
        case "unconnected": return qsTr("(failed)")
        default: return qsTr("(unset)")
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumidex

// The cloud backup's status as a suffix: "(unset)", "(connected)",
// "(syncing)", or "(failed)" in red.
Label {
    objectName: "syncStatusSuffix"
    textFormat: Text.PlainText
    // The theme's own text colour: the palette's stays dark on a dark drawer.
    color: CloudSyncState.failed ? "#e53935" : Material.foreground
    text: {
        switch (CloudSyncState.status) {
        case "connected": return qsTr("(connected)")
        case "syncing": return qsTr("(syncing)")
        case "unconnected": return qsTr("(failed)")
        default: return qsTr("(unset)")
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumidex

// The snack-bar toast of showInfo and showError.
Rectangle {
    objectName: "toast"
    // Above the drawer and dialogs, which live in the overlay layer.
    parent: Overlay.overlay
    property string text: UiMessages.toastText
    visible: UiMessages.toastVisible
    z: 1000
    anchors.horizontalCenter: parent.horizontalCenter
    anchors.bottom: parent.bottom
    anchors.bottomMargin: 80
    width: Math.min(parent.width - 32, label.implicitWidth + 48)
    height: label.implicitHeight + 24
    radius: 6
    color: UiMessages.toastColor.valid ? UiMessages.toastColor
                                       : (AppPreferences.dark ? "#e0e0e0" : "#323232")

    Label {
        id: label
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 48)
        wrapMode: Text.Wrap
        text: UiMessages.toastText
        // Titles and names in messages are plain text.
        textFormat: Text.PlainText
        color: UiMessages.toastIsError || !AppPreferences.dark ? "white" : "#212121"
    }
}

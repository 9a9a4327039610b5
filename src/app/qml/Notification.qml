import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumidex

// The floating notification at the top of the window: a title, no body.
Rectangle {
    objectName: "notification"
    // Above the drawer and dialogs, which live in the overlay layer.
    parent: Overlay.overlay
    visible: UiMessages.notificationVisible
    z: 1000
    anchors.horizontalCenter: parent.horizontalCenter
    anchors.top: parent.top
    anchors.topMargin: 12
    width: Math.min(parent.width - 32, label.implicitWidth + 48)
    height: label.implicitHeight + 28
    radius: 8
    color: AppPreferences.dark ? "#424242" : "#ffffff"
    border.color: Material.dividerColor

    Label {
        id: label
        objectName: "notificationText"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 48)
        wrapMode: Text.Wrap
        font.bold: true
        text: UiMessages.notificationText
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Lumidex

// "/cloud_sync": the WebDAV cloud backup's switch, connection settings and
// restore. The form is editable only while the switch is on.
Page {
    id: screen
    objectName: "cloudSyncScreen"
    property var arguments
    readonly property alias controller: controller

    CloudSyncController {
        id: controller
        onUnfocusForm: screen.forceActiveFocus()
    }

    header: WAppBar {
        title: Row {
            height: parent.height
            ToolButton {
                objectName: "backButton"
                height: parent.height
                font.family: Icons.family
                font.pixelSize: 24
                text: Icons.arrowBack
                onClicked: Navigation.back()
            }
            Label {
                height: parent.height
                verticalAlignment: Text.AlignVCenter
                text: qsTr("Cloud backup")
                font.pixelSize: 20
            }
        }
    }

    Flickable {
        anchors.fill: parent
        contentHeight: form.implicitHeight + 32
        clip: true

        ColumnLayout {
            id: form
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 8

            RowLayout {
                Layout.fillWidth: true
                Label {
                    Layout.fillWidth: true
                    text: qsTr("Enable")
                }
                Switch {
                    objectName: "syncSwitch"
                    checked: controller.syncEnable
                    onToggled: controller.syncEnable = checked
                }
            }

            RowLayout {
                Layout.fillWidth: true
                TextArea {
                    objectName: "hostField"
                    Layout.fillWidth: true
                    enabled: controller.syncEnable
                    placeholderText: qsTr("WebDAV host")
                    wrapMode: TextEdit.WrapAnywhere
                    textFormat: TextEdit.PlainText
                    text: controller.host
                    onTextChanged: if (text !== controller.host) controller.host = text
                    Keys.onReturnPressed: event => event.accepted = true
                }
                Label {
                    text: "/lumidex"
                    opacity: 0.7
                }
            }
            Label {
                text: qsTr("Leave empty for Nutstore")
                font.pixelSize: 12
                opacity: 0.7
            }
            Label {
                objectName: "hostError"
                Layout.fillWidth: true
                visible: controller.hostError.length > 0
                text: qsTr(controller.hostError)
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: "#e53935"
                font.pixelSize: 12
            }

            TextField {
                objectName: "accountField"
                Layout.fillWidth: true
                enabled: controller.syncEnable
                placeholderText: qsTr("WebDAV account")
                text: controller.account
                onTextEdited: controller.account = text
            }
            Label {
                objectName: "accountError"
                visible: controller.accountError.length > 0
                text: qsTr("This field cant be empty")
                color: "#e53935"
                font.pixelSize: 12
            }

            TextField {
                objectName: "passwordField"
                Layout.fillWidth: true
                enabled: controller.syncEnable
                // A password held already is used when the field stays empty.
                placeholderText: {
                    switch (controller.passwordHeld) {
                    case "keychain": return qsTr("Stored in the keychain")
                    case "memory": return qsTr("Kept until Lumidex closes")
                    default: return qsTr("WebDAV password")
                    }
                }
                echoMode: TextInput.Password
                text: controller.password
                onTextEdited: controller.password = text
            }
            Label {
                objectName: "passwordError"
                visible: controller.passwordError.length > 0
                text: qsTr("This field cant be empty")
                color: "#e53935"
                font.pixelSize: 12
            }

            Label {
                objectName: "nutstoreHint"
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: qsTr("Nutstore requires generated webdav password")
                color: Material.accent
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: Qt.openUrlExternally(controller.nutstoreHelpPage)
                }
            }

            Button {
                objectName: "connectButton"
                Layout.alignment: Qt.AlignHCenter
                enabled: controller.connectEnabled
                text: {
                    switch (controller.syncStatus) {
                    case "connected":
                    case "syncing": return qsTr("Connected")
                    case "unconnected": return qsTr("Unconnected, click to retry")
                    default: return qsTr("Save and connect")
                    }
                }
                onClicked: controller.saveAndConnect()
            }

            MenuSeparator { Layout.fillWidth: true }

            ItemDelegate {
                objectName: "restoreBackupEntry"
                Layout.fillWidth: true
                text: qsTr("Restore backup")
                onClicked: controller.restoreFromCloudSyncedFiles()
            }
        }
    }

    CloudRestoreDialog { controller: controller }
    RestoringDialog { controller: controller }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lumidex

// "/privacy_policy": this application's privacy policy, embedded: what it
// stores where, and which network requests it makes and when.
Page {
    id: screen
    objectName: "privacyPolicyScreen"
    property var arguments

    SettingsController { id: settings }

    header: PolicyScreenBar { text: qsTr("User Agreement and Privacy Policy") }

    ScrollView {
        id: scroller
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: scroller.availableWidth
            spacing: 12

            Item { Layout.preferredHeight: 4 }
            Repeater {
                model: [
                    qsTr("Lumidex keeps your cards on this device only, in the file lumidex.db in the application's data folder; your preferences stay in the application's settings file. Backup and Markdown files are written only where you save them."),
                    qsTr("Lumidex makes network requests in two cases only."),
                    qsTr("Cloud backup: once you enter a WebDAV server and account, Lumidex connects to that server alone, to upload a copy of your database after changes and to list, download or delete those copies when you ask."),
                    qsTr("Update check: when this build names an update server, Lumidex fetches one small document from it (/lumidex/config.json) once per start, after the home screen shows, to learn the newest version. The request carries nothing about you or your cards."),
                    qsTr("Lumidex collects no statistics, shows no advertising and gives your cards to no one. Addresses you open from the settings open in your browser.")
                ]
                Label {
                    required property string modelData
                    Layout.fillWidth: true
                    Layout.leftMargin: 8
                    Layout.rightMargin: 8
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    text: modelData
                }
            }
            Label {
                objectName: "updateServerText"
                Layout.fillWidth: true
                Layout.leftMargin: 8
                Layout.rightMargin: 8
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: qsTr("Update server of this build: ")
                      + (settings.updateServer.length > 0 ? settings.updateServer : qsTr("none"))
            }
            Item { Layout.preferredHeight: 16 }
        }
    }
}

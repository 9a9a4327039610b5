import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Lumidex

// The settings drawer of the home list: preferences, cloud backup, backup
// files, the trash, the user guide and community, the version and the
// privacy policy.
Drawer {
    id: drawer
    objectName: "settingsDrawer"
    width: Math.min(360, parent.width * 0.85)
    height: parent.height

    // The backup work and its dialogs live outside the drawer, which closes
    // as soon as an entry is chosen.
    property BackupDialogs dialogs
    readonly property BackupController backup: dialogs.backup
    readonly property SettingsController controller: settings

    SettingsController {
        id: settings
        onCloseRequested: drawer.close()
    }

    // The entries are built when the drawer first shows: most starts never open it.
    onVisibleChanged: {
        if (!visible)
            return
        entries.active = true
        settings.refreshAppInfo()
    }

    function go(action) {
        drawer.close()
        action()
    }

    Loader {
        id: entries
        anchors.fill: parent
        active: false
        sourceComponent: ScrollView {
            id: scroller
            contentWidth: availableWidth

            ColumnLayout {
                width: scroller.availableWidth
                spacing: 0

                Label {
                    Layout.fillWidth: true
                    Layout.margins: 16
                    text: qsTr("Settings")
                    font.pixelSize: 20
                    font.bold: true
                }
                SettingsChoiceRow {
                    objectName: "language"
                    text: qsTr("Language")
                    values: settings.languageChoices
                    current: settings.language
                    label: value => qsTr(value)
                    onChosen: value => settings.changeLanguage(value)
                }
                MenuSeparator { Layout.fillWidth: true }
                SettingsChoiceRow {
                    objectName: "themeMode"
                    text: qsTr("Theme mode")
                    values: settings.themeChoices
                    current: settings.themeMode
                    label: value => qsTr(value.charAt(0).toUpperCase() + value.slice(1))
                    onChosen: value => settings.changeTheme(value)
                }
                SettingsChoiceRow {
                    objectName: "displayLines"
                    text: qsTr("Card Content Display Lines")
                    values: settings.displayLineChoices
                    current: settings.displayLines
                    onChosen: value => settings.changeDisplayLines(value)
                }
                SettingsChoiceRow {
                    objectName: "titleLines"
                    text: qsTr("Card Title Display Lines")
                    values: settings.titleLineChoices
                    current: settings.titleLines
                    onChosen: value => settings.changeCardFullTitle(value)
                }
                MenuSeparator { Layout.fillWidth: true }
                SettingsEntry {
                    objectName: "cloudBackupEntry"
                    text: qsTr("Cloud backup")
                    onClicked: drawer.go(() => Navigation.toCloudSyncScreen())
                    WSyncStatus { anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter } }
                }
                MenuSeparator { Layout.fillWidth: true }
                SettingsEntry {
                    objectName: "exportBackupEntry"
                    text: qsTr("Export backup")
                    subtitle: FeatureToggle.isMobile
                              ? qsTr("Restore by share backup file to lumidex") : ""
                    enabled: !drawer.backup.busy
                    onClicked: drawer.go(() => drawer.dialogs.exportBackup())
                }
                SettingsEntry {
                    objectName: "importBackupEntry"
                    visible: FeatureToggle.isDesktop
                    text: qsTr("Import backup")
                    enabled: !drawer.backup.busy
                    onClicked: drawer.go(() => drawer.dialogs.importBackup())
                }
                SettingsEntry {
                    objectName: "exportMarkdownEntry"
                    text: qsTr("Export as Markdown files")
                    enabled: !drawer.backup.busy
                    onClicked: drawer.go(() => drawer.dialogs.exportMarkdown())
                }
                ItemDelegate {
                    id: trashEntry
                    objectName: "trashEntry"
                    Layout.fillWidth: true
                    text: qsTr("Trash")
                    contentItem: Row {
                        spacing: 16
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            font.family: Icons.family
                            font.pixelSize: 22
                            text: Icons.deleteOutline
                            opacity: 0.7
                        }
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            text: trashEntry.text
                        }
                    }
                    onClicked: drawer.go(() => Navigation.toTrashScreen())
                }
                BusyIndicator {
                    objectName: "backupBusy"
                    Layout.alignment: Qt.AlignHCenter
                    running: drawer.backup.busy && !drawer.backup.exporting
                    visible: running
                }
                MenuSeparator { Layout.fillWidth: true; visible: settings.userGuideVisible }
                SettingsEntry {
                    objectName: "userGuideEntry"
                    visible: settings.userGuideVisible
                    text: qsTr("User guide")
                    onClicked: settings.openUserGuide()
                }
                MenuSeparator { Layout.fillWidth: true; visible: settings.qqGroupVisible }
                SettingsEntry {
                    objectName: "qqGroupEntry"
                    visible: settings.qqGroupVisible
                    text: qsTr("Join QQ group")
                    onClicked: settings.joinQQGroup()
                }
                MenuSeparator { Layout.fillWidth: true; visible: settings.wechatVisible }
                SettingsEntry {
                    objectName: "wechatEntry"
                    visible: settings.wechatVisible
                    text: qsTr("Follow WeChat Official Accounts")
                    onClicked: settings.followWechat()
                }
                MenuSeparator { Layout.fillWidth: true; visible: settings.weiboVisible }
                SettingsEntry {
                    objectName: "weiboEntry"
                    visible: settings.weiboVisible
                    text: qsTr("Weibo")
                    onClicked: settings.openWeibo()
                }
                MenuSeparator { Layout.fillWidth: true }
                SettingsEntry {
                    objectName: "checkUpdateEntry"
                    visible: settings.checkUpdateVisible
                    text: qsTr("Check update")
                    dot: settings.updateKnown
                    subtitle: qsTr("current") + " " + settings.currentVersion
                    onClicked: settings.checkUpdate()
                }
                // Where no update can be fetched, the version still shows.
                Label {
                    objectName: "currentVersionText"
                    visible: !settings.checkUpdateVisible
                    Layout.fillWidth: true
                    Layout.margins: 16
                    textFormat: Text.PlainText
                    text: qsTr("Current version: ") + " " + settings.currentVersion
                }
                MenuSeparator { Layout.fillWidth: true }
                SettingsEntry {
                    objectName: "privacyPolicyEntry"
                    visible: !FeatureToggle.improvedChinesePrivacy
                    text: qsTr("User Agreement and Privacy Policy")
                    onClicked: drawer.go(() => Navigation.toPrivacyWithUserAgreementScreen())
                }
                SettingsEntry {
                    objectName: "userAgreementEntry"
                    visible: FeatureToggle.improvedChinesePrivacy && settings.userAgreementVisible
                    text: qsTr("User Agreement")
                    onClicked: drawer.go(() => Navigation.toUserAgreementScreen())
                }
                MenuSeparator {
                    Layout.fillWidth: true
                    visible: FeatureToggle.improvedChinesePrivacy && settings.userAgreementVisible
                             && settings.privacyVisible
                }
                SettingsEntry {
                    objectName: "privacyEntry"
                    visible: FeatureToggle.improvedChinesePrivacy && settings.privacyVisible
                    text: qsTr("Privacy Policy")
                    onClicked: drawer.go(() => Navigation.toPrivacyScreen())
                }
                Item { Layout.preferredHeight: 24 }
            }
        }
    }
}

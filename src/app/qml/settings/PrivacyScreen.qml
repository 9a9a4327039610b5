import QtQuick
import Lumidex

// "/privacy": the operator's published privacy policy, in the browser.
BrowserPageScreen {
    objectName: "privacyScreen"
    pageTitle: qsTr("Privacy Policy")
    address: settings.privacyPolicyPage
    onOpenRequested: settings.openPrivacyPolicy()

    SettingsController { id: settings }
}

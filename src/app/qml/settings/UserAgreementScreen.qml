import QtQuick
import Lumidex

// "/user_agreement": the operator's published user agreement, in the browser.
BrowserPageScreen {
    objectName: "userAgreementScreen"
    pageTitle: qsTr("User Agreement")
    address: settings.userAgreementPage
    onOpenRequested: settings.openUserAgreement()

    SettingsController { id: settings }
}

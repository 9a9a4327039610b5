import QtQuick
import Lumidex

// Has PrivacyConsent ask after each frame of the home list (never with the
// privacy toggle off); the popup is built only when it is to show.
Item {
    id: prompt
    Component.onCompleted: PrivacyConsent.askAfterFrames(prompt)

    Connections {
        target: PrivacyConsent
        function onPopupRequested() { consentDialog.active = true }
    }

    Loader {
        id: consentDialog
        objectName: "privacyConsentLoader"
        active: false
        sourceComponent: PrivacyConsentDialog {}
    }
}

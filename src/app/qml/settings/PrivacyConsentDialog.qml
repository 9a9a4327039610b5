import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumidex

// "用户须知": the consent popup of a first start. Only its two buttons end it;
// while a policy screen opened from its links is on top it steps aside, and
// it comes back when that screen is left.
Dialog {
    id: dialog
    objectName: "privacyConsentDialog"
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(420, parent.width - 48)
    modal: true
    closePolicy: Popup.NoAutoClose
    Material.elevation: 24
    title: "用户须知"
    property bool answered: false

    function follow() {
        if (!answered && Navigation.depth === 1)
            open()
        else
            close()
    }
    Component.onCompleted: follow()

    Connections {
        target: Navigation
        function onStackChanged() { dialog.follow() }
    }

    Label {
        objectName: "privacyConsentText"
        width: parent.width
        wrapMode: Text.Wrap
        // Fixed texts of this application, no user data: markup is safe here.
        textFormat: Text.StyledText
        linkColor: "green"
        text: "欢迎使用灵卡笔记，我们将努力为你提供更优秀的用户体验，在使用本应用的过程中，我们将可能联网，并且申 请使用部分权限。"
              + "<br>在使用前，请认真阅读并同意我们的"
              + "<a href=\"/user_agreement\">《用户协议》</a>和"
              + "<a href=\"/privacy\">《隐私政策》</a>"
              + "了解你的用户权益及相关使用数据的处理办法。"
        onLinkActivated: link => {
            if (link === "/user_agreement")
                Navigation.toUserAgreementScreen()
            else if (link === "/privacy")
                Navigation.toPrivacyScreen()
        }
        HoverHandler {
            cursorShape: parent.hoveredLink.length > 0 ? Qt.PointingHandCursor : Qt.ArrowCursor
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "privacyRefuse"
            flat: true
            text: "不同意并退出"
            Material.foreground: Material.hintTextColor
            onClicked: PrivacyConsent.refuseAndQuit()
        }
        Button {
            objectName: "privacyApprove"
            flat: true
            text: "同意"
            Material.foreground: Material.accent
            onClicked: {
                dialog.answered = true
                PrivacyConsent.approve()
                dialog.close()
            }
        }
    }
}

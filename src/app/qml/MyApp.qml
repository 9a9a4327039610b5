import QtQuick
import QtQuick.Controls
import Lumidex

// The application frame: the navigation stack over the named routes. The
// stack follows Navigation's intents; screens never push themselves.
FocusScope {
    id: app
    objectName: "myApp"
    focus: true

    // Screens of the registered routes ("/" is the initial item), in the
    // order of registration.
    readonly property var screens: ({
        "/edit_card": editCardScreen,
        "/card_view": cardViewScreen,
        "/card_children": cardChildrenScreen,
        "/cards_of_tag": cardsOfTagScreen,
        "/cards_of_project": cardsOfProjectScreen,
        "/cloud_sync": "CloudSyncScreen.qml",
        "/search": searchScreen,
        "/trash": trashScreen,
        "/privacy_policy": "PrivacyPolicyScreen.qml",
        "/privacy": "PrivacyScreen.qml",
        "/user_agreement": "UserAgreementScreen.qml"
    })

    Component { id: editCardScreen; EditCardScreen {} }
    Component { id: cardViewScreen; CardViewScreen {} }
    Component { id: cardChildrenScreen; CardChildrenScreen {} }
    Component { id: cardsOfProjectScreen; CardsOfProjectScreen {} }
    Component { id: searchScreen; SearchScreen {} }
    Component { id: trashScreen; TrashScreen {} }
    Component { id: cardsOfTagScreen; CardsOfTagScreen {} }
    Component { id: placeholderScreen; PlaceholderScreen {} }

    StackView {
        id: stack
        objectName: "navigationStack"
        anchors.fill: parent
        focus: true
        initialItem: HomeLayout {}
    }

    Connections {
        target: Navigation
        function onPushRequested(route, args, replace) {
            const screen = app.screens[route]
            if (!screen)
                return
            const properties = { "arguments": args }
            if (screen === placeholderScreen)
                properties.route = route
            if (replace)
                stack.replace(screen, properties)
            else
                stack.push(screen, properties)
        }
        function onPopRequested(depth) {
            stack.pop(stack.get(depth - 1, StackView.ForceLoad))
        }
        function onResetRequested() {
            stack.pop(null, StackView.Immediate)
        }
    }

    Shortcut {
        sequences: [StandardKey.Back, "Esc", "Alt+Left"]
        onActivated: Navigation.back()
    }
}

import QtQuick
import QtQuick.Controls
import Lumidex

// The application frame: the navigation stack over the named routes. The
// stack follows Navigation's intents; screens never push themselves.
FocusScope {
    id: app
    objectName: "myApp"
    focus: true

    // Screens of the registered routes ("/" is the initial item).
    readonly property var screens: ({
        "/edit_card": editCardScreen,
        "/card_view": cardViewScreen
    })

    Component { id: editCardScreen; EditCardScreen {} }
    Component { id: cardViewScreen; CardViewScreen {} }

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
            if (replace)
                stack.replace(screen, { "arguments": args })
            else
                stack.push(screen, { "arguments": args })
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

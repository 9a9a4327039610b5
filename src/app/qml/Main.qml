import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumidex

// The desktop window: theme, font, the restartable root with MyApp inside,
// and the toasts and confirmation dialog over every screen.
ApplicationWindow {
    id: window
    objectName: "mainWindow"
    title: "灵卡"
    visible: false

    Material.theme: AppPreferences.dark ? Material.Dark : Material.Light
    Material.primary: AppPreferences.dark ? Material.Indigo : Material.Green
    Material.accent: AppPreferences.dark ? Material.Pink : Material.Green
    font.family: "Nunito"
    color: Material.backgroundColor

    onWidthChanged: WindowSizeKeeper.windowResized(width, height)
    onHeightChanged: WindowSizeKeeper.windowResized(width, height)
    onClosing: WindowSizeKeeper.flush()
    onActiveChanged: if (active && rootLoader.item) rootLoader.item.forceActiveFocus()

    Loader {
        id: rootLoader
        objectName: "restartableRoot"
        anchors.fill: parent
        sourceComponent: DatabaseRecovery.damaged ? damagedScreen : myApp

        Connections {
            target: AppRoot
            function onKeyChanged() {
                rootLoader.active = false
                rootLoader.active = true
            }
        }
    }

    Component {
        id: myApp
        MyApp {}
    }
    Component {
        id: damagedScreen
        DamagedDatabaseScreen {}
    }

    Toast {}
    Notification {}
    // Built when a confirmation is first asked for.
    Loader {
        id: simpleDialog
        active: false
        sourceComponent: SimpleDialog {}
        Connections {
            target: UiMessages
            function onDialogChanged() {
                if (UiMessages.dialogOpen)
                    simpleDialog.active = true
            }
        }
    }
}

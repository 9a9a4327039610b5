import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumidex

// The home card list: every card, newest first, in one to three columns by
// window width, under the floating search bar.
Item {
    id: page
    objectName: "homePage"
    readonly property alias settingsDrawer: settingsDrawer
    readonly property alias searchBar: searchBar
    readonly property int columns: cardList.columns

    Component.onCompleted: {
        UiMessages.changeStatusBarByMode(true)
        updateTileStyle()
    }

    function jumpToTopIfSaved(saved) {
        if (saved)
            HomeController.scrollToTop()
    }

    function updateTileStyle() {
        HomeController.setTileStyle(Material.foreground, Material.accent, 15)
    }

    Connections {
        target: AppPreferences
        function onThemeChanged() { page.updateTileStyle() }
    }

    FlexGridView {
        id: cardList
        anchors.fill: parent
        cards: HomeController.cards
        topPadding: 58
        bottomPadding: 40
        tile: Component {
            WCard {
                displayLines: AppPreferences.displayLines
                hasLinkAction: true
                hasEditAction: true
                hasChildrenAction: true
                onPressedView: Navigation.toCardViewScreenById(card.id, "")
                onPressedLink: Navigation.toEditCardScreenFor("", card.id, false, page.jumpToTopIfSaved)
                onPressedEdit: Navigation.toEditCardScreenFor(card.id, "", false, page.jumpToTopIfSaved)
                onPressedChildren: Navigation.toCardChildrenScreen(card.id)
            }
        }

        Connections {
            target: HomeController
            function onScrollToTopRequested() { cardList.scrollToTop() }
        }
    }

    // Over the list; its first button opens the settings drawer.
    SearchBar {
        id: searchBar
        anchors.fill: parent
        z: 1
        hasDrawer: true
        onDrawerRequested: settingsDrawer.open()
    }

    Shortcut {
        sequences: ["Ctrl+F", "Ctrl+K"]
        enabled: Navigation.depth === 1 && page.visible
        onActivated: searchBar.openBar()
    }

    // Backups shared to the application, for as long as the home page lives.
    RestoreListener {}

    BackupDialogs {
        id: backupDialogs
        anchors.fill: parent
    }

    SettingsDrawer {
        id: settingsDrawer
        dialogs: backupDialogs
    }

    PrivacyConsentPrompt {}

    Shortcut {
        sequence: "Ctrl+,"
        onActivated: settingsDrawer.opened ? settingsDrawer.close() : settingsDrawer.open()
    }
}

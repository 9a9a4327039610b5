import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumidex

// The home card list: every card, newest first, in one to three columns by
// window width, with room above for the floating search bar.
Item {
    id: page
    objectName: "homePage"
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
        bottomPadding: 40 + 56
        tile: Component {
            WCard {
                displayLines: AppPreferences.displayLines
                hasLinkAction: true
                hasEditAction: true
                onPressedView: Navigation.toCardViewScreenById(card.id, "")
                onPressedLink: Navigation.toEditCardScreenFor("", card.id, false, page.jumpToTopIfSaved)
                onPressedEdit: Navigation.toEditCardScreenFor(card.id, "", false, page.jumpToTopIfSaved)
            }
        }

        Connections {
            target: HomeController
            function onScrollToTopRequested() { cardList.scrollToTop() }
        }
    }
}

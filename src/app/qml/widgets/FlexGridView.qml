import QtQuick
import QtQuick.Controls
import Lumidex

// A card list that is one column up to 800 wide, two above 800 and three
// above 1200. Only the rows on screen get delegates; the view is built anew
// when the column count changes.
Item {
    id: root
    objectName: "flexGridView"
    // A MetaCardListModel.
    property var cards
    // Builds one tile; it gets the card's tile data as `card`.
    property Component tile
    property real topPadding: 0
    property real bottomPadding: 40
    // Set to lay out this many columns whatever the width (titles-only grids).
    property int fixedColumns: 0
    // The height of every tile when they are all alike (0: estimated per card).
    property real estimatedTileHeight: 0
    readonly property int columns: fixedColumns > 0 ? fixedColumns
                                                    : GlobalState.columnsForWidth(width)
    readonly property Item view: loader.item

    function scrollToTop() {
        if (loader.item)
            loader.item.positionViewAtBeginning()
    }

    Loader {
        id: loader
        anchors.fill: parent
        sourceComponent: root.columns === 1 ? singleColumn : multiColumn
    }

    Component {
        id: singleColumn
        ListView {
            objectName: "cardListView"
            model: root.cards
            topMargin: root.topPadding
            bottomMargin: root.bottomPadding
            clip: true
            reuseItems: true
            ScrollBar.vertical: WScrollBar {}
            delegate: Item {
                id: slot
                required property var tile
                width: ListView.view.width
                height: tileLoader.height + 4
                TileLoader {
                    id: tileLoader
                    y: 2
                    width: parent.width
                    card: slot.tile
                }
            }
        }
    }

    Component {
        id: multiColumn
        // A staggered grid: every tile as high as it needs, placed into the
        // shortest column; only the tiles near the viewport exist.
        Flickable {
            id: grid
            objectName: "cardGridView"
            readonly property real columnWidth: width / root.columns
            contentWidth: width
            contentHeight: masonry.contentHeight
            topMargin: root.topPadding
            bottomMargin: root.bottomPadding
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: WScrollBar {}

            function positionViewAtBeginning() { contentY = -topMargin }
            Component.onCompleted: positionViewAtBeginning()

            MasonryModel {
                id: masonry
                source: root.cards
                columns: root.columns
                columnWidth: grid.columnWidth
                displayLines: AppPreferences.displayLines + (AppPreferences.largeScreen ? 2 : 0)
                estimatedHeight: root.estimatedTileHeight
                viewportTop: grid.contentY
                viewportHeight: grid.height
                onAnchorShifted: delta => grid.contentY += delta
            }

            Repeater {
                model: masonry
                delegate: Item {
                    id: slot
                    required property string cardId
                    required property var tile
                    // Places change for tiles that stay: read them at each placement.
                    x: masonry.revision >= 0 ? masonry.columnOf(cardId) * grid.columnWidth : 0
                    y: masonry.revision >= 0 ? masonry.yOf(cardId) : 0
                    width: grid.columnWidth
                    height: tileLoader.height + 4
                    function report() {
                        if (tileLoader.status === Loader.Ready)
                            masonry.setMeasuredHeight(cardId, height, width)
                    }
                    onHeightChanged: report()
                    onWidthChanged: report()
                    Connections {
                        target: masonry
                        function onRemeasureRequested() { slot.report() }
                    }
                    TileLoader {
                        id: tileLoader
                        y: 2
                        width: parent.width
                        card: slot.tile
                        onLoaded: slot.report()
                    }
                }
            }
        }
    }

    component TileLoader: Loader {
        id: tileSlot
        property var card
        sourceComponent: root.tile
        Binding {
            target: tileSlot.item
            property: "card"
            value: tileSlot.card
            when: tileSlot.item !== null
        }
    }
}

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
            reuseItems: true
            ScrollBar.vertical: ScrollBar {}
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
        ListView {
            id: rows
            objectName: "cardGridView"
            model: CardRowsModel {
                source: root.cards
                columns: root.columns
            }
            topMargin: root.topPadding
            bottomMargin: root.bottomPadding
            ScrollBar.vertical: ScrollBar {}
            delegate: Row {
                id: row
                required property var tiles
                width: rows.width
                topPadding: 2
                bottomPadding: 2
                Repeater {
                    model: row.tiles
                    TileLoader {
                        required property var modelData
                        width: row.width / root.columns
                        card: modelData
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

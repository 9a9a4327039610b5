import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumidex

// The cards of a sortable list: full tiles with their link counts, or titles
// only in three columns. Scrolls to the top when the sorter asks.
Item {
    id: root
    // A CardListSorterController.
    property var sorter

    function scrollToTop() {
        if (loader.item)
            loader.item.scrollToTop()
    }

    Connections {
        target: root.sorter
        function onScrollToTopRequested() { root.scrollToTop() }
    }

    Loader {
        id: loader
        anchors.fill: parent
        sourceComponent: root.sorter.showCardDetail ? detailList : titleGrid
    }

    Component {
        id: detailList
        FlexGridView {
            objectName: "detailCardList"
            cards: root.sorter.cards
            bottomPadding: 40
            tile: Component {
                WCard {
                    id: tile
                    displayLines: AppPreferences.displayLines
                    showLinkCount: true
                    showYearPrefix: true
                    belowActionTop: 0
                    belowActions: [
                        Caption { text: qsTr("Links") + " " + (tile.card.linkCount || 0) },
                        Caption { text: qsTr("Backlinks") + " " + (tile.card.backlinkCount || 0) },
                        Caption { text: qsTr("Chars") + " " + (tile.card.contentLength || 0) }
                    ]
                    onPressedView: {
                        console.debug("before " + tile.card.id)
                        Navigation.toCardViewScreenById(tile.card.id, "waterfall ")
                    }
                }
            }
        }
    }

    // Titles only: three columns 4 apart both ways, 8 from the sides and the
    // top (the grid adds 2 above and below each tile).
    Component {
        id: titleGrid
        Item {
            function scrollToTop() { grid.scrollToTop() }
            FlexGridView {
                id: grid
                objectName: "titleCardList"
                anchors.fill: parent
                anchors.leftMargin: 6
                anchors.rightMargin: 6
                cards: root.sorter.cards
                fixedColumns: 3
                estimatedTileHeight: 56
                topPadding: 6
                bottomPadding: 100
                tile: Component {
                    Item {
                        id: slot
                        property var card: ({})
                        implicitHeight: reference.implicitHeight
                        height: implicitHeight
                        WCardReference {
                            id: reference
                            objectName: "titleTile"
                            x: 2
                            width: parent.width - 4
                            title: slot.card.title || ""
                            onTriggered: Navigation.toCardViewScreenByTitle(slot.card.title, "r")
                        }
                    }
                }
            }
        }
    }

    component Caption: Label {
        rightPadding: 8
        font.pixelSize: 12
        opacity: 0.6
        textFormat: Text.PlainText
    }
}

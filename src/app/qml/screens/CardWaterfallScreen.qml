import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumidex

// The Surfing tab: every card in a shuffled order that stays until refreshed,
// or sorted by a chosen mode. Built once by the home layout and kept alive,
// so its seed and sort state last as long as the home screen.
Page {
    id: screen
    objectName: "cardWaterfallScreen"
    readonly property alias controller: controller

    CardWaterfallController {
        id: controller
        active: screen.visible
    }

    header: WAppBar {
        titleSpacing: 16
        title: Label {
            objectName: "surfingTitle"
            height: parent.height
            verticalAlignment: Text.AlignVCenter
            textFormat: Text.PlainText
            font.pixelSize: 18
            text: qsTr("Surfing") + "(" + controller.count + ")"
        }
        actions: [
            SortButton {
                sorter: controller
                withRefresh: true
                onRefresh: controller.reshuffle()
            },
            SortCardsMenu {
                sorter: controller
                withRandom: true
                withIncludeReferences: false
            }
        ]
    }

    SortedCardList {
        anchors.fill: parent
        sorter: controller
    }
}

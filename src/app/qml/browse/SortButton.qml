import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumidex

// The app-bar button of a sortable list: in random mode a refresh button when
// the list can refresh (nothing otherwise); in any other mode the sort button,
// accent-coloured while ascending, flipping the direction.
Item {
    id: root
    // A CardListSorterController.
    property var sorter
    property bool withRefresh: false
    signal refresh()

    readonly property bool randomMode: sorter.sortMode === CardListSorterController.Random
    visible: !randomMode || withRefresh
    implicitWidth: visible ? 40 : 0
    implicitHeight: 40

    ToolButton {
        objectName: "refreshButton"
        anchors.fill: parent
        visible: root.randomMode && root.withRefresh
        opacity: 0.5
        font.family: Icons.family
        font.pixelSize: 24
        text: Icons.refresh
        onClicked: root.refresh()
    }

    ToolButton {
        objectName: "sortButton"
        anchors.fill: parent
        visible: !root.randomMode
        onClicked: root.sorter.toggleAscending()
        contentItem: Text {
            objectName: "sortIcon"
            font.family: Icons.family
            font.pixelSize: 24
            text: Icons.sort
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: root.sorter.ascending ? Material.accent : Material.foreground
            opacity: root.sorter.ascending ? 1 : 0.5
            // The sort glyph turned about its horizontal axis.
            transform: Scale {
                origin.y: 12
                yScale: -1
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumidex

// The result rows: tag rows, then card rows, separated by dividers; as tall
// as its rows (the panel limits it), with room below the last of more than
// three rows to scroll it above an on-screen keyboard.
ListView {
    id: list
    objectName: "hitItems"
    required property SearchController controller
    // The row the keyboard has reached; -1 for none.
    property int highlightedIndex: -1

    model: controller.results
    implicitHeight: contentHeight + 8
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: WScrollBar {}
    onHighlightedIndexChanged: {
        if (highlightedIndex >= 0)
            positionViewAtIndex(highlightedIndex, ListView.Contain)
    }

    footer: Item {
        width: list.width
        height: list.count > 3 ? Window.height * 0.3 : 0
    }

    delegate: Column {
        id: row
        required property int index
        required property bool isTag
        required property string tag
        required property string title
        required property string titleText
        required property string contentText
        required property bool contentMultiLine
        width: ListView.view.width

        Loader {
            width: parent.width
            sourceComponent: row.isTag ? tagRow : cardRow
        }
        Rectangle {
            width: parent.width
            height: 1
            color: Material.dividerColor
            visible: row.index < list.count - 1
        }

        Component {
            id: cardRow
            CardSearchItem {
                titleText: row.titleText
                contentText: row.contentText
                contentMultiLine: row.contentMultiLine
                highlighted: row.index === list.highlightedIndex
                onClicked: list.controller.openResult(row.index)
            }
        }
        Component {
            id: tagRow
            TagSearchItem {
                tagText: row.titleText
                highlighted: row.index === list.highlightedIndex
                onClicked: list.controller.openResult(row.index)
            }
        }
    }
}

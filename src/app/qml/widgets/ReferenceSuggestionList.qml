import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumidex

// The cards offered for the reference being typed, floating at the caret
// line of the content field: below it, or above when the toolbar is close.
Pane {
    id: list
    objectName: "referenceSuggestions"
    required property EditedCardController controller
    required property Item field
    property real toolbarTop: parent.height
    // Re-places the list when the page scrolls.
    property real scrollOffset: 0
    property int highlightedIndex: 0
    signal chosen(int index)

    readonly property rect caret: field.cursorRectangle
    readonly property point fieldOrigin: {
        scrollOffset
        return field.mapToItem(parent, 0, 0)
    }
    readonly property real lineBottom: fieldOrigin.y + caret.y + caret.height
    readonly property bool above: toolbarTop - lineBottom < 70

    visible: controller.showReferenceSuggestions && controller.referenceSuggestions.length > 0
    z: 20
    padding: 0
    Material.elevation: 4
    width: 300
    height: Math.min(rows.contentHeight, 256)
    x: {
        const left = fieldOrigin.x + caret.x - 4
        return left + 300 > parent.width ? parent.width - 300 - 8 : left
    }
    y: above ? fieldOrigin.y + caret.y - controller.suggestionsHeight - 2 : lineBottom + 2
    onHeightChanged: if (visible) controller.suggestionsHeight = height

    // Grows in over 250 ms each time it opens.
    transformOrigin: above ? Item.Bottom : Item.Top
    scale: 1
    onVisibleChanged: if (visible) grow.restart()
    NumberAnimation {
        id: grow
        target: list
        property: "scale"
        from: 0.6
        to: 1
        duration: 250
        easing.type: Easing.OutCubic
    }

    ListView {
        id: rows
        anchors.fill: parent
        clip: true
        model: list.controller.referenceSuggestions
        currentIndex: list.highlightedIndex
        highlight: Rectangle { color: Material.listHighlightColor }
        highlightMoveDuration: 0
        delegate: ItemDelegate {
            objectName: "referenceSuggestion"
            width: ListView.view.width
            height: 36
            focusPolicy: Qt.NoFocus
            text: modelData
            font.pixelSize: 15
            // Titles and tags are shown as typed, never as markup.
            contentItem: Label {
                text: parent.text
                font: parent.font
                textFormat: Text.PlainText
                elide: Text.ElideRight
                verticalAlignment: Text.AlignVCenter
            }
            onClicked: list.chosen(index)
        }
    }
}

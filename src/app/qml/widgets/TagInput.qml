import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumidex

// A chip input: leading elements (an icon and the chips) followed by a
// one-line type-ahead field with a suggestion popup, wrapping as one flow.
// The owner keeps the text and the suggestions; this view only reports what
// the user does.
Item {
    id: input
    property alias leading: chips.children
    property string text
    property string hint
    property var suggestions: []
    property alias field: field
    property real spacing: 8
    readonly property bool inputFocused: field.activeFocus

    signal edited(string text)
    signal submitted(string text)
    signal suggestionChosen(int index, string text)

    implicitHeight: Math.max(chips.height, field.y + field.height)

    // The field continues the flow of the leading elements. It is not one of
    // them: a repeater adds the first chip of a new list after every sibling.
    property rect lastLeading: Qt.rect(0, 0, 0, 0)
    readonly property real fieldWidth: Math.min(width, Math.max(100, field.contentWidth + 16))
    readonly property bool fieldOnNewLine: lastLeading.width > 0
        && lastLeading.x + lastLeading.width + spacing + fieldWidth > width

    Flow {
        id: chips
        width: input.width
        spacing: input.spacing
        onPositioningComplete: {
            let last = Qt.rect(0, 0, 0, 0)
            for (let i = 0; i < chips.children.length; ++i) {
                const child = chips.children[i]
                if (child.visible && child.width > 0 && child.height > 0)
                    last = Qt.rect(child.x, child.y, child.width, child.height)
            }
            input.lastLeading = last
        }
    }

    TextField {
        TextEditMenu {}
        id: field
        objectName: input.objectName + "Field"
        x: input.lastLeading.width === 0 || input.fieldOnNewLine
            ? 0 : input.lastLeading.x + input.lastLeading.width + input.spacing
        y: input.fieldOnNewLine ? chips.height + input.spacing : input.lastLeading.y
        width: input.fieldWidth
        height: 32
        topPadding: 4
        bottomPadding: 4
        leftPadding: 0
        rightPadding: 0
        font.pixelSize: 14
        placeholderText: input.hint
        background: null
        text: input.text
        onTextEdited: input.edited(text)
        onAccepted: {
            if (popup.visible && list.currentIndex >= 0) {
                input.suggestionChosen(list.currentIndex, input.suggestions[list.currentIndex])
                return
            }
            input.submitted(text)
        }
        // Escape closes open suggestions before the window's shortcut leaves the screen.
        Keys.onShortcutOverride: event => {
            event.accepted = event.key === Qt.Key_Escape && popup.visible
        }
        Keys.onDownPressed: list.incrementCurrentIndex()
        Keys.onUpPressed: list.decrementCurrentIndex()
        Keys.onEscapePressed: event => {
            if (popup.visible) {
                popup.close()
                event.accepted = true
            } else {
                event.accepted = false
            }
        }

        Popup {
            id: popup
            objectName: input.objectName + "Suggestions"
            y: field.height
            width: 300
            height: Math.min(list.contentHeight, 256) + topPadding + bottomPadding
            padding: 0
            Material.elevation: 4
            closePolicy: Popup.CloseOnPressOutsideParent
            visible: field.activeFocus && input.suggestions.length > 0

            ListView {
                id: list
                anchors.fill: parent
                clip: true
                model: input.suggestions
                // Nothing is highlighted until the arrow keys move: Enter then
                // submits the typed text rather than the first suggestion.
                currentIndex: -1
                onCountChanged: currentIndex = -1
                highlight: Rectangle { color: Material.listHighlightColor }
                highlightMoveDuration: 0
                delegate: ItemDelegate {
                    objectName: "suggestion"
                    width: ListView.view.width
                    height: 36
                    focusPolicy: Qt.NoFocus
                    text: modelData
                    font.pixelSize: 14
                    // Titles and tags are shown as typed, never as markup.
                    contentItem: Label {
                        text: parent.text
                        font: parent.font
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        verticalAlignment: Text.AlignVCenter
                    }
                    onClicked: input.suggestionChosen(index, modelData)
                }
            }
        }
    }
}

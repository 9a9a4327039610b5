import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumidex

// A chip input: leading elements (an icon and the chips) followed by a
// one-line type-ahead field with a suggestion popup. The owner keeps the text
// and the suggestions; this view only reports what the user does.
Flow {
    id: input
    property alias leading: leadingRow.children
    property string text
    property string hint
    property var suggestions: []
    property alias field: field
    readonly property bool inputFocused: field.activeFocus

    signal edited(string text)
    signal submitted(string text)
    signal suggestionChosen(int index, string text)

    spacing: 8

    Row {
        id: leadingRow
        spacing: 8
        height: Math.max(32, implicitHeight)
    }

    TextField {
        id: field
        objectName: input.objectName + "Field"
        width: Math.max(100, contentWidth + leftPadding + rightPadding + 16)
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
                    onClicked: input.suggestionChosen(index, modelData)
                }
            }
        }
    }
}

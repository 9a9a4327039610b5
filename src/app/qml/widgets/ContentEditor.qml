import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumidex

// The card content field. Reports every change of text or selection to the
// editor's controller and shows what the controller asks for; the editor's
// undo history replaces the field's own.
TextArea {
    TextEditMenu {}
    id: area
    objectName: "contentEditor"
    required property EditedCardController controller
    // Row of the suggestion list highlighted with the arrow keys.
    property int suggestionIndex: 0
    signal chooseSuggestion(int index)

    textFormat: TextEdit.PlainText
    wrapMode: TextEdit.Wrap
    selectByMouse: true
    persistentSelection: true
    padding: 0
    topPadding: 0
    bottomPadding: 0
    background: null
    font.pixelSize: 15
    placeholderText: qsTr("Content")
    inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhMultiLine

    // Where the selection was started: its end for one made backwards.
    function baseOffset() {
        if (selectionStart === selectionEnd)
            return cursorPosition
        return cursorPosition === selectionStart ? selectionEnd : selectionStart
    }
    // Reports synchronously so that each keystroke is seen on its own (two
    // typed "[" differ from a pasted "[["); the half-applied states of show()
    // are not reported.
    // The document, not `text`: the caret signals arrive before `text` has
    // caught up with an edit.
    property bool applying: false
    function report() {
        if (!applying)
            controller.fieldChanged(getText(0, length), baseOffset(), cursorPosition,
                                    preeditText.length > 0)
    }
    function show(newText, base, extent) {
        applying = true
        if (text !== newText)
            text = newText
        select(base, extent)
        applying = false
        report()
    }

    Component.onCompleted: show(controller.content, 0, 0)
    onTextChanged: report()
    onCursorPositionChanged: report()
    onSelectionStartChanged: report()
    onSelectionEndChanged: report()
    onPreeditTextChanged: report()
    onActiveFocusChanged: controller.contentFocused = activeFocus

    // Live markup over the real characters: hidden markers, styles, and
    // typeset formulas laid over their source.
    ContentHighlighter {
        id: highlighter
        document: area.textDocument
        active: area.activeFocus
        textColor: area.color
        accentColor: area.Material.accent
        pixelSize: area.font.pixelSize
    }
    FormulaOverlays {
        textArea: area
        highlighter: highlighter
    }

    Connections {
        target: area.controller
        function onFieldRequested(text, base, extent) { area.show(text, base, extent) }
        function onFocusContentRequested() { area.forceActiveFocus() }
        function onReferenceSuggestionsChanged() { area.suggestionIndex = 0 }
    }

    // Keys this field handles itself must not trigger window shortcuts
    // (Escape would otherwise leave the screen while suggestions are open).
    Keys.onShortcutOverride: event => {
        const control = (event.modifiers & Qt.ControlModifier) !== 0
        event.accepted = (controller.showReferenceSuggestions && event.key === Qt.Key_Escape)
            || (control && [Qt.Key_A, Qt.Key_E, Qt.Key_Z, Qt.Key_Y, Qt.Key_B, Qt.Key_I].includes(event.key))
    }

    Keys.onPressed: event => {
        const control = (event.modifiers & Qt.ControlModifier) !== 0
        const shift = (event.modifiers & Qt.ShiftModifier) !== 0
        if (controller.showReferenceSuggestions) {
            const count = controller.referenceSuggestions.length
            if (event.key === Qt.Key_Down && count > 0) {
                suggestionIndex = (suggestionIndex + 1) % count
                event.accepted = true
                return
            }
            if (event.key === Qt.Key_Up && count > 0) {
                suggestionIndex = (suggestionIndex + count - 1) % count
                event.accepted = true
                return
            }
            if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter) && count > 0) {
                chooseSuggestion(suggestionIndex)
                event.accepted = true
                return
            }
            if (event.key === Qt.Key_Escape) {
                controller.closeReferenceSuggestions()
                event.accepted = true
                return
            }
        }
        if (!control)
            return
        if (event.key === Qt.Key_A && !shift) {
            controller.jumpToStartOfLineByControlWithA()
        } else if (event.key === Qt.Key_E && !shift) {
            controller.jumpToEndOfLineByControlWithE()
        } else if (event.key === Qt.Key_Z && !shift) {
            controller.undo()
        } else if ((event.key === Qt.Key_Z && shift) || event.key === Qt.Key_Y) {
            controller.redo()
        } else if (event.key === Qt.Key_B) {
            controller.insertBold()
        } else if (event.key === Qt.Key_I) {
            controller.insertItalic()
        } else {
            return
        }
        event.accepted = true
    }
}

import QtQuick
import Lumidex

// Typeset formulas drawn over their source in a plain-text field: a child of
// the field whose document `highlighter` formats. The highlighter gives each
// formula's first character the image's width and hides the rest, so the
// image sits where that character starts, its baseline on the line's.
Item {
    id: overlays
    required property Item textArea
    required property ContentHighlighter highlighter
    anchors.fill: parent

    // Bumped once the field has settled after an edit, a caret move or a
    // resize; positions are read from the layout then.
    property int revision: 0
    function relayout() { revision++ }

    Connections {
        target: overlays.highlighter
        function onHighlighted() { Qt.callLater(overlays.relayout) }
    }
    Connections {
        target: overlays.textArea
        function onWidthChanged() { Qt.callLater(overlays.relayout) }
        function onContentHeightChanged() { Qt.callLater(overlays.relayout) }
        function onContentWidthChanged() { Qt.callLater(overlays.relayout) }
    }

    Repeater {
        model: overlays.highlighter.formulas
        delegate: Image {
            required property int start
            required property string imageSource
            required property real imageWidth
            required property real imageHeight
            required property real imageBaseline

            readonly property rect place: {
                overlays.revision
                return overlays.textArea.positionToRectangle(start)
            }
            readonly property real ascent: {
                overlays.revision
                return overlays.highlighter.lineAscent(start)
            }
            x: place.x
            y: place.y + ascent - imageBaseline
            width: imageWidth
            height: imageHeight
            source: imageSource
            fillMode: Image.Pad
            smooth: false
        }
    }
}

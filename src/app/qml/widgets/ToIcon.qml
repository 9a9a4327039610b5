import QtQuick
import Lumidex

// Children: the share glyph.
GlyphIcon {
    glyph: Icons.share
}

import QtQuick
import Lumidex

// Backlinks: the link glyph.
GlyphIcon {
    glyph: Icons.link
    size: 18
}

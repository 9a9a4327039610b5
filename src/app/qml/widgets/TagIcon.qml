import QtQuick
import Lumidex

GlyphIcon {
    glyph: Icons.tag
}

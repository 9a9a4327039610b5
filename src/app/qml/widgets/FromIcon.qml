import QtQuick
import Lumidex

// Parents: the share glyph turned half a turn.
GlyphIcon {
    glyph: Icons.share
    rotation: 180
}

import QtQuick
import QtQuick.Controls.Material
import Lumidex

// One Material Icons glyph in the accent colour.
Text {
    property string glyph
    property real size: 16
    font.family: Icons.family
    font.pixelSize: size
    text: glyph
    color: Material.accent
    verticalAlignment: Text.AlignVCenter
    horizontalAlignment: Text.AlignHCenter
}

import QtQuick
import QtQuick.Controls.Material
import Lumidex

// The share glyph with a bold "+" at its upper right.
Item {
    id: icon
    property real glyphSize: 16
    property real plusSize: 12
    property color color: Material.foreground
    implicitWidth: glyphSize + plusSize / 2
    implicitHeight: glyphSize
    GlyphIcon {
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        glyph: Icons.share
        size: icon.glyphSize
        color: icon.color
    }
    Text {
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: -icon.plusSize / 3
        text: "+"
        font.pixelSize: icon.plusSize
        font.weight: Font.Black
        color: icon.color
    }
}

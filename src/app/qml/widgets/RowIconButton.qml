import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumidex

// A small icon button at the end of a list row.
ToolButton {
    id: button
    property string glyph
    property int size: 20
    property bool accent: false
    // Its last action is still being written: drawn as disabled and the
    // click does nothing. It stays enabled so that the click is not passed
    // on to the row underneath, which would open the row.
    property bool busy: false
    property string tip
    width: 36
    height: 36
    font.family: Icons.family
    font.pixelSize: size
    text: glyph
    Material.foreground: accent ? Material.accent : Material.hintTextColor
    opacity: busy ? 0.38 : 1
    ToolTip.visible: hovered && tip.length > 0
    ToolTip.text: tip
}

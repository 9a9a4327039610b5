import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumidex

// A compact icon button of a card's bottom row.
ToolButton {
    property string glyph
    signal triggered()
    implicitWidth: 34
    implicitHeight: 34
    padding: 0
    opacity: 0.4
    font.family: Icons.family
    font.pixelSize: 22
    text: glyph
    onClicked: triggered()
}

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumidex

// Read-only text that can be selected with the mouse, with a right-click
// menu to copy the selection or select everything.
TextEdit {
    id: field
    readOnly: true
    selectByMouse: true
    persistentSelection: true
    wrapMode: TextEdit.Wrap
    color: Material.foreground
    selectionColor: Material.accent
    selectedTextColor: Material.background

    HoverHandler {
        cursorShape: field.hoveredLink ? Qt.PointingHandCursor : Qt.IBeamCursor
    }

    TextEditMenu {}
}

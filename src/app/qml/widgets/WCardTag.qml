import QtQuick
import QtQuick.Controls.Material
import Lumidex

// A tag chip. Deletable chips (in the editor) remove the tag; others open the
// cards of the tag.
Rectangle {
    id: chip
    objectName: "cardTag"
    property string name
    property bool deletable: false
    signal deleteRequested(string name)

    implicitWidth: row.implicitWidth + 10 + (deletable ? 4 : 10)
    implicitHeight: row.implicitHeight + 4.5
    radius: 6
    color: Qt.rgba(Material.primary.r, Material.primary.g, Material.primary.b, 0.2)

    Row {
        id: row
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        Text {
            text: chip.name
            textFormat: Text.PlainText
            color: Material.accent
            font.pixelSize: 12
            lineHeight: 1.3
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        GlyphIcon {
            visible: chip.deletable
            glyph: Icons.clear
            size: 12
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            if (chip.deletable)
                chip.deleteRequested(chip.name)
            else
                Navigation.toCardsOfTagScreen(chip.name)
        }
    }
}

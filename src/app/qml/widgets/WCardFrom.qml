import QtQuick
import QtQuick.Controls.Material
import Lumidex

// A link to a card by title, underlined in the accent colour.
Item {
    id: link
    objectName: "cardLink"
    property string title
    property bool deletable: false
    property real rightMargin: 0
    property real fontPixelSize: 13
    property bool strong: false
    signal triggered(string title)

    implicitWidth: row.implicitWidth + rightMargin
    implicitHeight: row.implicitHeight + 2

    Row {
        id: row
        spacing: 8
        Text {
            id: label
            text: link.title
            textFormat: Text.PlainText
            color: Material.foreground
            font.pixelSize: link.fontPixelSize
            font.weight: link.strong ? Font.DemiBold : Font.Normal
            lineHeight: 1.2
            elide: Text.ElideRight
            maximumLineCount: 1
            width: Math.min(implicitWidth, 320)
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: Material.accent
            }
        }
        GlyphIcon {
            visible: link.deletable
            glyph: Icons.clear
            size: 12
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: link.triggered(link.title)
    }
}

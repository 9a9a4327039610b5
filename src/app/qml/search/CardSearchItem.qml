import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumidex

// The row of one card: its title, then its content, each highlighted. The
// texts are StyledText whose card text pieces are escaped by the results
// model, so a title is never read as markup.
ItemDelegate {
    id: item
    objectName: "cardSearchItem"
    property string titleText
    property string contentText
    property bool contentMultiLine: false

    topPadding: 6
    bottomPadding: 6
    leftPadding: 16
    rightPadding: 16

    contentItem: Column {
        spacing: 2
        Text {
            objectName: "hitTitle"
            width: parent.width
            textFormat: Text.StyledText
            text: item.titleText
            color: Material.foreground
            font.pixelSize: 13
            font.weight: 700
            maximumLineCount: 1
            elide: Text.ElideRight
        }
        Text {
            objectName: "hitContent"
            width: parent.width
            visible: item.contentText !== ""
            textFormat: Text.StyledText
            text: item.contentText
            color: Material.foreground
            font.pixelSize: 13
            wrapMode: item.contentMultiLine ? Text.Wrap : Text.NoWrap
            maximumLineCount: item.contentMultiLine ? 10000 : 1
            elide: item.contentMultiLine ? Text.ElideNone : Text.ElideRight
        }
    }
}

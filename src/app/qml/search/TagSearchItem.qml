import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumidex

// The row of one tag: "# " and the name around the hit. StyledText with the
// name's pieces escaped by the results model.
ItemDelegate {
    id: item
    objectName: "tagSearchItem"
    property string tagText

    topPadding: 8
    bottomPadding: 8
    leftPadding: 16
    rightPadding: 16

    contentItem: Text {
        objectName: "hitTag"
        textFormat: Text.StyledText
        text: item.tagText
        color: Material.foreground
        font.pixelSize: 13
        font.weight: 700
        maximumLineCount: 1
        elide: Text.ElideRight
    }
}

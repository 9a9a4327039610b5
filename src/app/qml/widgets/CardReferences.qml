import QtQuick
import QtQuick.Controls.Material
import Lumidex

// A labelled, wrapping row of card links: the icon, then one link per title.
Flow {
    id: references
    property alias icon: iconSlot.children
    property var titles: []
    property string kind
    spacing: 16
    leftPadding: 12
    rightPadding: 8
    bottomPadding: 4

    Item {
        id: iconSlot
        width: 26
        height: 24
    }
    Repeater {
        model: references.titles
        WCardFrom {
            objectName: "cardLink_" + references.kind
            title: modelData
            fontPixelSize: 14
            strong: true
            height: implicitHeight + 8
            onTriggered: title => Navigation.toCardViewScreenByTitle(title, "")
        }
    }
}

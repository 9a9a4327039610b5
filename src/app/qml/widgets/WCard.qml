import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Lumidex

// One card in a list: title, content cut to the display lines, parents and
// children as links, the actions the list asks for, tags and the last edit.
Item {
    id: wcard
    objectName: "cardTile"
    // The card's tile data (MetaCardListModel's "tile" role).
    property var card: ({})
    readonly property string cardId: card.id || ""
    property int displayLines: 1
    property int belowActionTop: 12
    property bool selectable: false
    property bool showLinkCount: false
    property bool showYearPrefix: false
    property list<Item> belowActions
    // The bottom row shows the actions that have a handler.
    property bool hasLinkAction: false
    property bool hasEditAction: false
    property bool hasChildrenAction: false

    signal pressedView()
    signal pressedLink()
    signal pressedEdit()
    signal pressedChildren()

    implicitHeight: surface.height + 0
    height: implicitHeight

    readonly property int contentLines: displayLines + (AppPreferences.largeScreen ? 2 : 0)

    Rectangle {
        id: surface
        x: 8
        y: 8
        width: parent.width - 16
        height: column.implicitHeight + 8
        radius: 16
        color: Material.theme === Material.Dark ? "#424242" : "#ffffff"
        border.color: Material.theme === Material.Dark ? "transparent" : "#e0e0e0"

        MouseArea {
            objectName: "tileTapArea"
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: wcard.pressedView()
        }

        ColumnLayout {
            id: column
            x: 8
            y: 8
            width: parent.width - 16
            spacing: 0

            Text {
                objectName: "tileTitle"
                visible: !wcard.selectable
                Layout.fillWidth: true
                text: wcard.card.title || ""
                textFormat: Text.PlainText
                color: Material.foreground
                font.pixelSize: 16
                font.weight: Font.Bold
                lineHeight: 1.3
                wrapMode: Text.Wrap
                maximumLineCount: AppPreferences.titleLines
                elide: Text.ElideRight
            }

            // Selectable text only where asked for: list tiles stay light.
            Loader {
                active: wcard.selectable
                visible: active
                Layout.fillWidth: true
                sourceComponent: WSelectableText {
                    objectName: "tileSelectableTitle"
                    textFormat: TextEdit.PlainText
                    text: wcard.card.title || ""
                    font.pixelSize: 16
                    font.weight: Font.Bold
                }
            }

            Text {
                objectName: "tileContent"
                visible: !!wcard.card.hasContent && !wcard.selectable
                Layout.fillWidth: true
                Layout.topMargin: 4
                textFormat: Text.RichText
                // A list tile shows a cut of the text to its lines, laid out
                // at this width; a selectable tile shows it all.
                text: wcard.selectable
                      ? (wcard.card.html || "")
                      : TileContent.revision >= 0
                        && TileContent.html(wcard.cardId, wcard.contentLines, column.width, font)
                color: Material.foreground
                font.pixelSize: 15
                wrapMode: Text.Wrap
                Accessible.ignored: true
                onLinkActivated: link => Navigation.openLink(link)
                HoverHandler {
                    cursorShape: parent.hoveredLink ? Qt.PointingHandCursor : Qt.ArrowCursor
                }
            }

            Loader {
                active: !!wcard.card.hasContent && wcard.selectable
                visible: active
                Layout.fillWidth: true
                Layout.topMargin: 4
                sourceComponent: WSelectableText {
                    objectName: "tileSelectableContent"
                    textFormat: TextEdit.RichText
                    text: wcard.card.html || ""
                    font.pixelSize: 15
                    Accessible.ignored: true
                    onLinkActivated: link => Navigation.openLink(link)
                }
            }

            LinkRow {
                visible: (wcard.card.parents || []).length > 0
                Layout.topMargin: 10
                icon: FromIcon {}
                count: wcard.showLinkCount ? wcard.card.parentCount : -1
                titles: wcard.card.parents || []
            }

            LinkRow {
                visible: (wcard.card.children || []).length > 0
                Layout.topMargin: 10
                icon: ToIcon {}
                count: wcard.showLinkCount ? wcard.card.childCount : -1
                titles: wcard.card.children || []
            }

            Item { implicitHeight: wcard.belowActionTop }

            RowLayout {
                Layout.fillWidth: true
                spacing: 0
                Item { implicitWidth: 2 }
                WCardAction {
                    objectName: "addChildAction"
                    visible: wcard.hasLinkAction
                    ToolTip.visible: hovered
                    ToolTip.text: qsTr("Add child card")
                    onTriggered: wcard.pressedLink()
                    AddChildIcon {
                        anchors.centerIn: parent
                        glyphSize: 20
                    }
                }
                WCardAction {
                    visible: wcard.hasEditAction
                    glyph: Icons.edit
                    onTriggered: wcard.pressedEdit()
                }
                WCardAction {
                    objectName: "childrenAction"
                    visible: wcard.hasChildrenAction
                    glyph: Icons.share
                    rotation: 90
                    ToolTip.visible: hovered
                    ToolTip.text: qsTr("Children")
                    onTriggered: wcard.pressedChildren()
                }
                Row { children: wcard.belowActions }

                Flickable {
                    Layout.fillWidth: true
                    Layout.preferredHeight: tagRow.implicitHeight
                    contentWidth: tagRow.implicitWidth
                    flickableDirection: Flickable.HorizontalFlick
                    clip: true
                    interactive: contentWidth > width
                    Row {
                        id: tagRow
                        x: Math.max(0, parent.parent.width - implicitWidth)
                        spacing: 8
                        rightPadding: 8
                        leftPadding: 8
                        Repeater {
                            model: wcard.card.tags || []
                            WCardTag { name: modelData }
                        }
                        Item { width: 4; height: 1 }
                        Text {
                            objectName: "tileUpdated"
                            anchors.verticalCenter: parent.verticalCenter
                            text: (wcard.showYearPrefix ? wcard.card.updatedWithYear
                                                        : wcard.card.updated) || ""
                            color: Material.foreground
                            opacity: 0.6
                            font.pixelSize: 12
                        }
                    }
                }
            }
        }
    }

    component LinkRow: Flickable {
        id: linkRow
        property alias icon: iconSlot.children
        property int count: -1
        property var titles: []
        Layout.fillWidth: true
        Layout.preferredHeight: links.implicitHeight
        contentWidth: links.implicitWidth
        flickableDirection: Flickable.HorizontalFlick
        interactive: contentWidth > width
        clip: true
        Row {
            id: links
            spacing: 0
            Item {
                id: iconSlot
                width: 20
                height: 18
            }
            Text {
                visible: linkRow.count >= 0
                text: linkRow.count
                color: Material.foreground
                opacity: 0.6
                font.pixelSize: 12
                rightPadding: 8
            }
            Repeater {
                model: linkRow.titles
                WCardFrom {
                    title: modelData
                    rightMargin: 8
                    onTriggered: title => Navigation.toCardViewScreenByTitle(title, "")
                }
            }
        }
    }
}

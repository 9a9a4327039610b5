import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Lumidex

// "/card_view": one card in full with its parents, children and backlinks.
Page {
    id: screen
    objectName: "cardViewScreen"
    // CardViewScreenArguments from the route.
    property var arguments
    readonly property alias controller: controller

    CardViewController {
        id: controller
        arguments: screen.arguments
    }

    function updateTextStyle() {
        controller.setTextStyle(Material.foreground, Material.accent, 15,
                                AppPreferences.largeScreen ? 1.5 : 1.4)
    }
    Component.onCompleted: updateTextStyle()
    Connections {
        target: AppPreferences
        function onThemeChanged() { screen.updateTextStyle() }
    }

    header: WAppBar {
        title: ToolButton {
            objectName: "homeButton"
            height: parent.height
            opacity: 0.5
            font.family: Icons.family
            font.pixelSize: 24
            text: Icons.homeOutline
            onClicked: Navigation.backToHome()
        }
        // A card deleted underneath leaves nothing for the card's own actions to act on.
        actions: [
            ToolButton {
                objectName: "searchButton"
                width: 40
                opacity: 0.5
                font.family: Icons.family
                font.pixelSize: 24
                text: Icons.search
                onClicked: Navigation.toSearchScreen("")
            },
            ToolButton {
                objectName: "childrenButton"
                width: 40
                enabled: !controller.missing
                opacity: enabled ? 0.5 : 0.2
                font.family: Icons.family
                font.pixelSize: 24
                text: Icons.share
                rotation: 90
                onClicked: Navigation.toCardChildrenScreen(controller.cardId)
            },
            ToolButton {
                objectName: "addChildButton"
                width: 40
                enabled: !controller.missing
                opacity: enabled ? 0.5 : 0.2
                onClicked: Navigation.toEditCardScreenFor("", controller.cardId, true)
                AddChildIconLarge { anchors.centerIn: parent }
            },
            ToolButton {
                objectName: "editButton"
                width: 40
                enabled: !controller.missing
                opacity: enabled ? 0.5 : 0.2
                font.family: Icons.family
                font.pixelSize: 24
                text: Icons.edit
                onClicked: Navigation.toEditCardScreenFor(controller.cardId)
            },
            ToolButton {
                objectName: "moreButton"
                width: 36
                enabled: !controller.missing
                opacity: enabled ? 0.5 : 0.2
                font.family: Icons.family
                font.pixelSize: 24
                text: Icons.moreVert
                onClicked: menu.open()

                Menu {
                    id: menu
                    objectName: "cardViewMenu"
                    y: parent.height
                    MenuItem {
                        objectName: "copyCard"
                        text: qsTr("Copy card")
                        onTriggered: controller.copyCard()
                    }
                    MenuItem {
                        objectName: "copyTitle"
                        text: qsTr("Copy title")
                        onTriggered: controller.copyTitle()
                    }
                    MenuItem {
                        objectName: "copyContent"
                        text: qsTr("Copy content")
                        onTriggered: controller.copyContent()
                    }
                    MenuItem {
                        objectName: "addCardToProject"
                        text: qsTr("Add to project")
                        onTriggered: addToProject.openFor([controller.cardId])
                    }
                    MenuItem {
                        objectName: "deleteCard"
                        text: qsTr("Delete")
                        onTriggered: controller.deleteCard()
                    }
                }
            }
        ]
    }

    AddToProjectDialog { id: addToProject }

    Shortcut {
        sequence: StandardKey.Delete
        enabled: !controller.missing
        onActivated: controller.deleteCard()
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: body.implicitHeight
        clip: true
        ScrollBar.vertical: WScrollBar {}

        ColumnLayout {
            id: body
            width: flick.width
            spacing: 0

            Label {
                objectName: "deletedNotice"
                visible: controller.missing
                Layout.fillWidth: true
                Layout.margins: 8
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                color: Material.color(Material.Red)
                text: qsTr("This card was deleted")
            }

            Item { implicitHeight: 4; visible: controller.parents.length > 0 }
            CardReferences {
                objectName: "parentsRow"
                visible: controller.parents.length > 0
                Layout.fillWidth: true
                kind: "parents"
                icon: FromIcon { size: 16; anchors.centerIn: parent }
                titles: controller.parents
            }

            Rectangle {
                objectName: "cardSurface"
                Layout.fillWidth: true
                Layout.margins: 8
                implicitHeight: cardColumn.implicitHeight + 16
                radius: 16
                color: Material.theme === Material.Dark ? "#424242" : "#ffffff"
                border.color: Material.theme === Material.Dark ? "transparent" : "#e0e0e0"

                ColumnLayout {
                    id: cardColumn
                    x: 8
                    y: 8
                    width: parent.width - 16
                    spacing: 0

                    Flow {
                        visible: controller.tags.length > 0
                        Layout.fillWidth: true
                        spacing: 8
                        bottomPadding: 4
                        Repeater {
                            model: controller.tags
                            WCardTag { name: modelData }
                        }
                    }

                    TextEdit {
                        TextEditMenu {
                            copyAction: () => controller.copySelection(document.selectionStart, document.selectionEnd)
                        }
                        id: document
                        objectName: "cardDocument"
                        Layout.fillWidth: true
                        textFormat: TextEdit.RichText
                        text: controller.documentHtml
                        readOnly: true
                        selectByMouse: true
                        persistentSelection: true
                        wrapMode: TextEdit.Wrap
                        color: Material.foreground
                        selectionColor: Material.accent
                        font.pixelSize: 15
                        onLinkActivated: link => controller.openLink(link)
                        Keys.onPressed: event => {
                            if (event.matches(StandardKey.Copy)) {
                                controller.copySelection(selectionStart, selectionEnd)
                                event.accepted = true
                            }
                        }
                        HoverHandler {
                            cursorShape: document.hoveredLink ? Qt.PointingHandCursor : Qt.IBeamCursor
                        }
                    }
                    Item { implicitHeight: 8; visible: controller.documentHtml.length > 0 }
                }
            }

            CardReferences {
                objectName: "childrenRow"
                visible: controller.childrenVisible
                Layout.fillWidth: true
                Layout.topMargin: 4
                kind: "children"
                icon: ToIcon { size: 16; anchors.centerIn: parent }
                titles: controller.children
            }

            Item { implicitHeight: 8 }

            Rectangle {
                visible: controller.dividerVisible
                Layout.fillWidth: true
                implicitHeight: 1
                color: Material.dividerColor
            }

            CardReferences {
                objectName: "backlinksRow"
                visible: controller.backlinksVisible
                Layout.fillWidth: true
                Layout.topMargin: 4
                Layout.bottomMargin: 8
                kind: "backlinks"
                icon: ReferenceIcon { anchors.centerIn: parent }
                titles: controller.backlinks
            }

            Label {
                objectName: "showDuplicates"
                visible: controller.showDuplicatesOffered
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 8
                Layout.bottomMargin: 8
                text: qsTr("Show duplicates")
                font.pixelSize: 12
                opacity: 0.7
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: controller.showDuplicates = true
                }
            }

            Item { implicitHeight: 8 }
        }
    }
}

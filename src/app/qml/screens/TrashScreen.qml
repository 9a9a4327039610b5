import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumidex

// "/trash": the deleted cards, newest deletion first, to restore, delete
// for good, or clear all at once.
Page {
    id: screen
    objectName: "trashScreen"
    property var arguments
    readonly property alias controller: controller

    TrashController { id: controller }

    function updateTileStyle() {
        controller.setTileStyle(Material.foreground, Material.accent, 15)
    }
    Component.onCompleted: updateTileStyle()
    Connections {
        target: AppPreferences
        function onThemeChanged() { screen.updateTileStyle() }
    }

    header: WAppBar {
        title: Row {
            height: parent.height
            ToolButton {
                objectName: "backButton"
                height: parent.height
                font.family: Icons.family
                font.pixelSize: 24
                text: Icons.arrowBack
                onClicked: Navigation.back()
            }
            Label {
                objectName: "trashTitle"
                height: parent.height
                verticalAlignment: Text.AlignVCenter
                textFormat: Text.PlainText
                text: qsTr("Trash") + "(" + controller.count + ")"
                font.pixelSize: 20
            }
        }
        actions: [
            ToolButton {
                objectName: "clearTrashButton"
                width: 40
                opacity: 0.5
                enabled: controller.count > 0
                font.family: Icons.family
                font.pixelSize: 24
                text: Icons.deleteOutline
                onClicked: controller.askClear()
            }
        ]
    }

    ListView {
        id: list
        objectName: "trashList"
        anchors.fill: parent
        model: controller.cards
        clip: true
        bottomMargin: 40
        ScrollBar.vertical: WScrollBar {}
        delegate: Item {
            id: slot
            required property var tile
            width: ListView.view.width
            height: tileCard.height + 4

            WCard {
                id: tileCard
                y: 2
                width: parent.width
                card: slot.tile
                displayLines: 9999
                showYearPrefix: true
                selectable: true
                belowActions: [
                    WCardAction {
                        objectName: "deleteForeverAction"
                        glyph: Icons.deleteOutline
                        onTriggered: controller.askDeleteForever(tileCard.cardId)
                    },
                    WCardAction {
                        objectName: "restoreAction"
                        glyph: Icons.restore
                        onTriggered: controller.askRestore(tileCard.cardId)
                    }
                ]
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumidex

// "/card_children": the route's card with all its descendants, optionally
// with the cards they reference or are referenced by; sortable, never back to
// the descendant order once a mode is chosen.
Page {
    id: screen
    objectName: "cardChildrenScreen"
    // The parent MetaCard from the route.
    property var arguments
    readonly property alias controller: controller

    CardChildrenController {
        id: controller
        arguments: screen.arguments
        active: screen.visible
    }

    header: WAppBar {
        title: Row {
            height: parent.height
            ToolButton {
                objectName: "backButton"
                height: parent.height
                opacity: 0.5
                font.family: Icons.family
                font.pixelSize: 24
                text: Icons.arrowBack
                onClicked: Navigation.back()
            }
            Label {
                objectName: "childrenTitle"
                height: parent.height
                verticalAlignment: Text.AlignVCenter
                textFormat: Text.PlainText
                font.pixelSize: 18
                text: qsTr("Children") + "(" + controller.count + ")"
            }
        }
        actions: [
            ToolButton {
                objectName: "addToProjectButton"
                width: 40
                enabled: controller.count > 0
                opacity: enabled ? 0.5 : 0.2
                font.family: Icons.family
                font.pixelSize: 24
                text: Icons.playlistAdd
                ToolTip.visible: hovered
                ToolTip.text: qsTr("Add to project")
                onClicked: addToProject.openFor(controller.cardIds())
            },
            SortButton { sorter: controller },
            SortCardsMenu {
                sorter: controller
                withRandom: false
                withIncludeReferences: true
            }
        ]
    }

    SortedCardList {
        anchors.fill: parent
        sorter: controller
    }

    AddToProjectDialog { id: addToProject }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumidex

// "/cards_of_tag": the cards carrying one tag, sortable, in either layout.
Page {
    id: screen
    objectName: "cardsOfTagScreen"
    // The tag's name from the route.
    property var arguments
    readonly property alias controller: controller

    CardsOfTagController {
        id: controller
        tagName: screen.arguments || ""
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
                objectName: "cardsOfTagTitle"
                height: parent.height
                width: Math.min(implicitWidth, screen.width - 200)
                elide: Text.ElideRight
                verticalAlignment: Text.AlignVCenter
                textFormat: Text.PlainText
                font.pixelSize: 18
                text: controller.tagName + "(" + controller.count + ")"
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
                withIncludeReferences: false
            }
        ]
    }

    SortedCardList {
        anchors.fill: parent
        sorter: controller
    }

    AddToProjectDialog { id: addToProject }
}

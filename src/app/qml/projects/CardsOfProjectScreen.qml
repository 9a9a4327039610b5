import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumidex

// "/cards_of_project": one project's folders with their cards, arranged by
// dragging the handles, by Alt+Up / Alt+Down on the focused row, or through
// a row's menu (right click or the menu key). Every edit is saved at once.
Page {
    id: screen
    objectName: "cardsOfProjectScreen"
    // The project's id from the route.
    property var arguments
    readonly property alias controller: controller
    readonly property alias list: list
    readonly property alias dragArea: dragArea

    CardsOfProjectController {
        id: controller
        projectId: screen.arguments ? String(screen.arguments) : ""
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
                objectName: "projectTitle"
                height: parent.height
                width: Math.min(implicitWidth, screen.width - 160)
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                textFormat: Text.PlainText
                font.pixelSize: 18
                text: controller.loaded ? controller.name + "(" + controller.cardCount + ")"
                                        : controller.name
            }
        }
        actions: [
            ToolButton {
                objectName: "copyMarkdownButton"
                enabled: controller.loaded
                font.family: Icons.family
                font.pixelSize: 20
                text: Icons.copy
                Material.foreground: Material.hintTextColor
                onClicked: controller.copyAsMarkdown()
            },
            ToolButton {
                objectName: "addFolderButton"
                enabled: controller.loaded
                font.family: Icons.family
                font.pixelSize: 24
                text: Icons.createNewFolder
                Material.foreground: Material.hintTextColor
                onClicked: addFolderDialog.open()
            }
        ]
    }

    Label {
        objectName: "projectNotFound"
        anchors.centerIn: parent
        visible: controller.loadState === CardsOfProjectController.NotFound
        color: Material.hintTextColor
        text: qsTr("Project not found")
    }

    Column {
        objectName: "projectDamaged"
        anchors.centerIn: parent
        spacing: 12
        visible: controller.loadState === CardsOfProjectController.Damaged
        Label {
            width: Math.min(implicitWidth, screen.width - 48)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: Material.hintTextColor
            text: qsTr("The folders of this project cannot be read")
        }
        Button {
            objectName: "resetProjectTreeButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Reset folders")
            onClicked: controller.askResetTree()
        }
    }

    Row {
        objectName: "projectEmptyState"
        anchors.centerIn: parent
        visible: controller.loaded && controller.tree.folderCount === 0
        Label {
            anchors.verticalCenter: parent.verticalCenter
            color: Material.hintTextColor
            text: qsTr("Add cards to the project by ")
        }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            color: Material.hintTextColor
            font.family: Icons.family
            font.pixelSize: 20
            text: Icons.playlistAdd
        }
    }

    ListView {
        id: list
        objectName: "projectTreeList"
        anchors.fill: parent
        visible: controller.loaded
        model: controller.tree
        clip: true
        focus: true
        bottomMargin: 40
        keyNavigationEnabled: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: WScrollBar {}
        highlightMoveDuration: 0
        highlight: Rectangle {
            visible: list.activeFocus && !dragArea.dragging
            color: "transparent"
            border.width: 2
            border.color: Material.accent
            z: 2
        }

        // A reset (a large change of the rows) would otherwise jump to the top.
        property real keptContentY: 0
        Connections {
            target: controller.tree
            function onModelAboutToBeReset() { list.keptContentY = list.contentY }
            function onModelReset() {
                list.contentY = Math.min(list.keptContentY,
                                         Math.max(0, list.contentHeight - list.height))
            }
        }

        Keys.onPressed: (event) => {
            const row = list.model.rowAt(list.currentIndex)
            if (row.nodeId === undefined)
                return
            if ((event.modifiers & Qt.AltModifier)
                    && (event.key === Qt.Key_Up || event.key === Qt.Key_Down)) {
                screen.moveRow(row, event.key === Qt.Key_Up ? -1 : 1)
                event.accepted = true
            } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter
                       || event.key === Qt.Key_Space) {
                screen.activateRow(row)
                event.accepted = true
            } else if (event.key === Qt.Key_Menu) {
                const item = list.itemAtIndex(list.currentIndex)
                if (item)
                    screen.openRowMenu(row, item, 16, item.height / 2)
                event.accepted = true
            }
        }

        delegate: Item {
            id: slot
            required property int index
            required property bool isFolder
            required property string nodeId
            required property string folderId
            required property int folderIndex
            required property int cardIndex
            required property string title
            required property string subtitle
            required property int cardCount
            required property bool expanded
            // The handle of the row, for the screen's drag.
            readonly property Item handle: loader.item ? loader.item.handle : null
            width: ListView.view.width
            height: loader.height
            opacity: dragArea.dragging && dragArea.source.nodeId === nodeId ? 0.35 : 1

            // Under the row's content: its buttons take their own clicks.
            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                onClicked: (mouse) => {
                    list.currentIndex = slot.index
                    const row = list.model.rowAt(slot.index)
                    if (mouse.button === Qt.RightButton)
                        screen.openRowMenu(row, slot, mouse.x, mouse.y)
                    else
                        screen.activateRow(row)
                }
            }
            Loader {
                id: loader
                width: parent.width
                sourceComponent: slot.isFolder ? folderComponent : cardComponent
            }
            Component {
                id: folderComponent
                ProjectFolderHeader {
                    width: slot.width
                    nodeId: slot.nodeId
                    title: slot.title
                    subtitle: slot.subtitle
                    cardCount: slot.cardCount
                    expanded: slot.expanded
                    actionsEnabled: controller.loaded
                    onRemoveClicked: controller.askRemoveFolder(slot.nodeId)
                    onEditClicked: editFolderDialog.openFor(slot.nodeId)
                    onToggleClicked: controller.setFolderExpansion(slot.nodeId, !slot.expanded)
                }
            }
            Component {
                id: cardComponent
                ProjectCardRow {
                    width: slot.width
                    nodeId: slot.nodeId
                    title: slot.title
                    subtitle: slot.subtitle
                    actionsEnabled: controller.loaded
                    onRemoveClicked: controller.askRemoveCard(slot.nodeId)
                    onMoveClicked: moveToFolderDialog.openFor(slot.nodeId)
                }
            }
        }
    }

    // Folder headers toggle; cards open.
    function activateRow(row) {
        if (row.isFolder)
            controller.setFolderExpansion(row.nodeId, !row.expanded)
        else
            Navigation.toCardViewScreenById(row.nodeId)
    }

    function moveRow(row, delta) {
        const moved = row.isFolder ? controller.moveFolderBy(row.nodeId, delta)
                                   : controller.moveCardBy(row.nodeId, delta)
        if (moved) {
            list.currentIndex = controller.tree.rowOf(row.nodeId)
            list.positionViewAtIndex(list.currentIndex, ListView.Contain)
        }
    }

    function openRowMenu(row, item, x, y) {
        rowMenu.row = row
        rowMenu.popup(item, x, y)
    }

    Menu {
        id: rowMenu
        objectName: "projectRowMenu"
        property var row: ({})
        MenuItem {
            objectName: "moveUpItem"
            text: qsTr("Move up")
            enabled: controller.loaded
            onTriggered: screen.moveRow(rowMenu.row, -1)
        }
        MenuItem {
            objectName: "moveDownItem"
            text: qsTr("Move down")
            enabled: controller.loaded
            onTriggered: screen.moveRow(rowMenu.row, 1)
        }
    }

    // Drags by the handles. Presses elsewhere pass through to the list, so it
    // still flicks, and its rows and buttons take their clicks.
    ProjectTreeDragArea {
        id: dragArea
        anchors.fill: list
        list: list
        controller: controller
    }

    AddFolderDialog { id: addFolderDialog; controller: controller }
    EditFolderDialog { id: editFolderDialog; controller: controller }
    MoveToFolderDialog { id: moveToFolderDialog; controller: controller }
}

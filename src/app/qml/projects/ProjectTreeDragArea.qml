import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumidex

// Drags the project list's folders and cards by their handles: the dragged
// row fades, a copy of its title follows the pointer, a line shows where it
// would land (a folder header it would go into is tinted), and the list
// scrolls near its edges. Dropping hands the controller ids, never row
// positions: the tree may be read again while the drag goes on. Presses away
// from a handle pass through to the list.
MouseArea {
    id: area
    objectName: "projectDragArea"
    property ListView list
    property CardsOfProjectController controller
    property bool dragging: false
    // The dragged row (ProjectTreeModel.rowAt).
    property var source: ({})
    // Where it would land, or null: a folder drag has `beforeFolderId` (empty
    // for the end), a card drag `folderId` and `afterCardId` (empty for first
    // in the folder); both have `y`, the line in the list's content.
    property var target: null
    property real pointerY: 0
    readonly property int edge: 40

    enabled: controller !== null && controller.loaded
    preventStealing: true
    acceptedButtons: Qt.LeftButton

    function handleRowAt(x, y) {
        const row = list.indexAt(x + list.contentX, y + list.contentY)
        if (row < 0)
            return -1
        const item = list.itemAtIndex(row)
        if (!item || !item.handle || !item.handle.visible)
            return -1
        return item.handle.contains(area.mapToItem(item.handle, x, y)) ? row : -1
    }

    function updateTarget() {
        const model = list.model
        const y = pointerY + list.contentY
        let row = list.indexAt(list.width / 2, y)
        let below = false
        if (row < 0) {
            const last = model.count > 0 ? list.itemAtIndex(model.count - 1) : null
            if (!last || y < last.y) {
                target = null
                return
            }
            row = model.count - 1
            below = true
        }
        const item = list.itemAtIndex(row)
        if (!item) {
            target = null
            return
        }
        const r = model.rowAt(row)
        const lower = below || y - item.y > item.height / 2
        if (source.isFolder) {
            if (r.isFolder && !lower) {
                target = { beforeFolderId: r.folderId, y: item.y }
            } else {
                const next = model.headerRow(r.folderIndex + 1)
                const lastItem = list.itemAtIndex((next >= 0 ? next : model.count) - 1)
                target = { beforeFolderId: next >= 0 ? model.rowAt(next).folderId : "",
                           y: lastItem ? lastItem.y + lastItem.height : item.y + item.height }
            }
        } else if (r.isFolder) {
            // Onto a header: first in that folder, open, closed or empty.
            target = { folderId: r.folderId, afterCardId: "", y: item.y + item.height,
                       boxY: item.y, boxHeight: item.height }
        } else {
            // Above a card is after the row above it, a card of the same
            // folder or its header.
            const above = lower ? r : model.rowAt(row - 1)
            target = { folderId: r.folderId, afterCardId: above.isFolder ? "" : above.nodeId,
                       y: lower ? item.y + item.height : item.y }
        }
    }

    function drop() {
        const t = target
        if (!t)
            return
        if (source.isFolder)
            controller.moveFolderBefore(source.nodeId, t.beforeFolderId)
        else
            controller.moveCardTo(source.nodeId, t.folderId, t.afterCardId)
        const row = controller.tree.rowOf(source.nodeId)
        if (row >= 0)
            list.currentIndex = row
    }

    function finish() {
        dragging = false
        target = null
        source = {}
    }

    onPressed: (mouse) => {
        const row = handleRowAt(mouse.x, mouse.y)
        if (row < 0) {
            mouse.accepted = false
            return
        }
        source = list.model.rowAt(row)
        target = null
        pointerY = mouse.y
        dragging = true
        list.currentIndex = row
        list.forceActiveFocus()
    }
    onPositionChanged: (mouse) => {
        if (!dragging)
            return
        pointerY = mouse.y
        updateTarget()
    }
    onReleased: {
        if (dragging)
            drop()
        finish()
    }
    onCanceled: finish()

    Timer {
        interval: 16
        repeat: true
        running: area.dragging && (area.pointerY < area.edge || area.pointerY > area.height - area.edge)
        onTriggered: {
            const top = area.list.originY - area.list.topMargin
            const bottom = area.list.originY + area.list.contentHeight + area.list.bottomMargin
                    - area.list.height
            const step = area.pointerY < area.edge ? -12 : 12
            area.list.contentY = Math.max(top, Math.min(bottom, area.list.contentY + step))
            area.updateTarget()
        }
    }

    // The line where the row would land, in the list's content so it scrolls along.
    Rectangle {
        objectName: "dropIndicator"
        parent: area.list ? area.list.contentItem : area
        visible: area.dragging && area.target !== null
        z: 10
        x: 4
        width: (area.list ? area.list.width : 0) - 8
        height: 3
        radius: 1.5
        y: area.target ? area.target.y - 1.5 : 0
        color: Material.accent
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 9
            height: 9
            radius: 4.5
            color: Material.accent
        }
    }
    Rectangle {
        objectName: "dropFolderTint"
        parent: area.list ? area.list.contentItem : area
        visible: area.dragging && area.target !== null && area.target.boxHeight !== undefined
        z: 9
        width: area.list ? area.list.width : 0
        y: visible ? area.target.boxY : 0
        height: visible ? area.target.boxHeight : 0
        color: Qt.rgba(Material.accent.r, Material.accent.g, Material.accent.b, 0.15)
    }
    // The dragged row's title just below the pointer, clear of the line.
    Rectangle {
        objectName: "dragGhost"
        visible: area.dragging
        z: 11
        x: 48
        width: Math.min(360, area.width - 96)
        height: 36
        y: area.pointerY + 14
        radius: 4
        opacity: 0.92
        color: Material.theme === Material.Dark ? "#3a3a3a" : "#ffffff"
        border.width: 1
        border.color: Material.accent
        Label {
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            textFormat: Text.PlainText
            font.bold: area.source.isFolder === true
            text: area.source.title !== undefined ? area.source.title : ""
        }
    }
}

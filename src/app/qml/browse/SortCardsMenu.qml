import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Lumidex

// The sort menu of a sortable list: the modes (the current one checked), then
// the layout switch and, for the children view, the references switch.
ToolButton {
    id: root
    objectName: "sortMenuButton"
    // A CardListSorterController.
    property var sorter
    property bool withRandom: false
    property bool withIncludeReferences: false
    readonly property alias menu: menu

    width: 40
    opacity: 0.5
    font.family: Icons.family
    font.pixelSize: 24
    text: Icons.moreVert
    onClicked: menu.open()

    readonly property var modes: {
        const rows = []
        if (withRandom)
            rows.push({ "mode": CardListSorterController.Random, "label": qsTr("Random") })
        rows.push({ "mode": CardListSorterController.UpdatedAt, "label": qsTr("Date Edited") })
        rows.push({ "mode": CardListSorterController.ContentLength, "label": qsTr("Content Length") })
        rows.push({ "mode": CardListSorterController.LinkCount, "label": qsTr("Links ") })
        rows.push({ "mode": CardListSorterController.BacklinkCount, "label": qsTr("Backlinks ") })
        rows.push({ "mode": CardListSorterController.ParentCount, "label": qsTr("Parents") })
        rows.push({ "mode": CardListSorterController.ChildCount, "label": qsTr("Children ") })
        return rows
    }

    Menu {
        id: menu
        objectName: "sortCardsMenu"
        y: root.height

        Repeater {
            model: root.modes
            MenuItem {
                objectName: "sortMode_" + modelData.mode
                height: 48
                text: modelData.label
                checkable: true
                checked: root.sorter.sortMode === modelData.mode
                onTriggered: root.sorter.sortMode = modelData.mode
            }
        }

        MenuSeparator {}

        SwitchRow {
            text: qsTr("Only Title")
            switchName: "onlyTitleSwitch"
            checked: !root.sorter.showCardDetail
            onToggled: on => root.sorter.showCardDetail = !on
        }

        SwitchRow {
            visible: root.withIncludeReferences
            height: visible ? 48 : 0
            text: qsTr("Include References")
            switchName: "includeReferencesSwitch"
            checked: root.sorter.includeReferences
            onToggled: on => root.sorter.includeReferences = on
        }
    }

    // A row that is not a menu choice: only its switch acts.
    component SwitchRow: Item {
        id: row
        property string text
        property string switchName
        property bool checked
        signal toggled(bool on)
        width: parent ? parent.width : 200
        implicitWidth: label.implicitWidth + toggle.implicitWidth + 40
        height: 48
        Label {
            id: label
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            text: row.text
        }
        Switch {
            id: toggle
            objectName: row.switchName
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            checked: row.checked
            onToggled: row.toggled(checked)
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumidex

// "Add to project": one option per project in the projects tab's order;
// projects already holding the one card offered are greyed out.
Dialog {
    id: dialog
    objectName: "addToProjectDialog"
    anchors.centerIn: Overlay.overlay
    width: Math.min(420, (parent ? parent.width : 420) - 48)
    height: Math.min(implicitHeight, (parent ? parent.height : 600) - 96)
    modal: true
    Material.elevation: 24
    title: qsTr("Add to project")
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    readonly property alias controller: controller

    // Loads the choices, then opens; nothing happens for no cards.
    function openFor(cardIds) {
        controller.prepare(cardIds)
    }

    AddToProjectController {
        id: controller
        onReady: dialog.open()
    }

    contentItem: ListView {
        id: options
        objectName: "projectOptions"
        implicitHeight: Math.max(contentHeight, 48)
        clip: true
        model: controller.projects
        ScrollBar.vertical: WScrollBar {}
        footer: Label {
            visible: controller.projects.length === 0
            height: visible ? 48 : 0
            verticalAlignment: Text.AlignVCenter
            color: Material.hintTextColor
            text: qsTr("No projects yet")
        }
        delegate: ItemDelegate {
            id: option
            required property var modelData
            required property int index
            objectName: "projectOption_" + index
            width: ListView.view.width
            enabled: modelData.enabled
            contentItem: Label {
                textFormat: Text.PlainText
                elide: Text.ElideRight
                text: option.modelData.name
                color: option.enabled ? Material.foreground : Material.hintTextColor
            }
            onClicked: {
                dialog.close()
                controller.addTo(modelData.id)
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: Material.dividerColor
            }
        }
    }

}

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumidex

// The projects tab: every project with its number of cards, pinned ones
// first; create, rename, pin and delete.
Page {
    id: screen
    objectName: "projectsScreen"
    readonly property alias controller: controller

    ProjectsController { id: controller }

    header: WAppBar {
        titleSpacing: 16
        title: Label {
            objectName: "projectsTitle"
            height: parent.height
            verticalAlignment: Text.AlignVCenter
            font.pixelSize: 20
            text: qsTr("Projects") + "(" + controller.projects.count + ")"
        }
        actions: [
            ToolButton {
                objectName: "newProjectButton"
                width: 40
                opacity: 0.5
                font.family: Icons.family
                font.pixelSize: 24
                text: Icons.add
                ToolTip.visible: hovered
                ToolTip.text: qsTr("New project")
                onClicked: newDialog.openWith("")
            }
        ]
    }

    Shortcut {
        sequence: StandardKey.New
        enabled: screen.visible
        onActivated: newDialog.openWith("")
    }

    ListView {
        id: list
        objectName: "projectList"
        anchors.fill: parent
        clip: true
        bottomMargin: 40
        model: controller.projects
        ScrollBar.vertical: WScrollBar {}
        delegate: NamedCountRow {
            id: projectRow
            objectName: "projectRow_" + index
            required property int index
            onClicked: Navigation.toCardsOfProjectScreen(projectRow.itemId)
            RowIconButton {
                objectName: "deleteProjectButton"
                glyph: Icons.deleteIcon
                size: 16
                tip: qsTr("Delete")
                onClicked: {
                    deleteDialog.projectId = projectRow.itemId
                    deleteDialog.projectName = projectRow.name
                    deleteDialog.open()
                }
            }
            RowIconButton {
                objectName: "pinProjectButton"
                glyph: Icons.verticalAlignTop
                accent: projectRow.pinned
                tip: projectRow.pinned ? qsTr("Unpin") : qsTr("Pin to top")
                busy: controller.pinning
                onClicked: controller.togglePin(projectRow.itemId)
            }
            RowIconButton {
                objectName: "renameProjectButton"
                glyph: Icons.edit
                tip: qsTr("Rename")
                onClicked: {
                    renameDialog.projectId = projectRow.itemId
                    renameDialog.openWith(projectRow.name)
                }
            }
        }
    }

    Label {
        objectName: "noProjects"
        anchors.centerIn: parent
        visible: controller.projects.count === 0
        color: Material.hintTextColor
        text: qsTr("No projects yet")
    }

    TextInputDialog {
        id: newDialog
        objectName: "newProjectDialog"
        title: qsTr("New project")
        onSubmitted: text => controller.createProject(text)
    }

    TextInputDialog {
        id: renameDialog
        objectName: "renameProjectDialog"
        property string projectId
        onSubmitted: text => controller.renameProject(projectId, text)
    }

    Dialog {
        id: deleteDialog
        objectName: "deleteProjectDialog"
        property string projectId
        property string projectName
        anchors.centerIn: Overlay.overlay
        width: Math.min(420, screen.width - 48)
        modal: true
        title: qsTr("Remove from project")
        Label {
            width: parent.width
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: deleteDialog.projectName
        }
        footer: DialogButtonBox {
            Button {
                objectName: "deleteProjectCancel"
                flat: true
                text: qsTr("Cancel")
                Material.foreground: Material.hintTextColor
                onClicked: deleteDialog.close()
            }
            Button {
                objectName: "deleteProjectOk"
                flat: true
                text: qsTr("Ok")
                Material.foreground: Material.accent
                onClicked: {
                    controller.deleteProject(deleteDialog.projectId)
                    deleteDialog.close()
                }
            }
        }
    }
}

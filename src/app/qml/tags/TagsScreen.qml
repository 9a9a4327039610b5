import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumidex

// The tags tab: every tag in use with its number of cards, pinned tags first.
Page {
    id: screen
    objectName: "tagsScreen"
    readonly property alias controller: controller

    TagsController { id: controller }

    header: WAppBar {
        titleSpacing: 16
        title: Label {
            objectName: "tagsTitle"
            height: parent.height
            verticalAlignment: Text.AlignVCenter
            font.pixelSize: 20
            text: qsTr("Tag") + "(" + controller.tags.count + ")"
        }
    }

    ListView {
        id: list
        objectName: "tagList"
        anchors.fill: parent
        clip: true
        bottomMargin: 40
        model: controller.tags
        ScrollBar.vertical: WScrollBar {}
        delegate: NamedCountRow {
            id: tagRow
            objectName: "tagRow_" + index
            required property int index
            onClicked: Navigation.toCardsOfTagScreen(tagRow.name)
            RowIconButton {
                objectName: "pinTagButton"
                glyph: Icons.verticalAlignTop
                accent: tagRow.pinned
                tip: tagRow.pinned ? qsTr("Unpin") : qsTr("Pin to top")
                busy: controller.pinning
                onClicked: controller.togglePin(tagRow.itemId)
            }
            RowIconButton {
                objectName: "renameTagButton"
                glyph: Icons.edit
                tip: qsTr("Rename")
                onClicked: {
                    renameDialog.oldName = tagRow.name
                    renameDialog.openWith(tagRow.name)
                }
            }
        }
    }

    TextInputDialog {
        id: renameDialog
        objectName: "renameTagDialog"
        property string oldName
        onSubmitted: text => controller.rename(oldName, text)
    }
}

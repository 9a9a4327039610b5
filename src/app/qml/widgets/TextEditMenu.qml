import QtQuick
import QtQuick.Controls
import Lumidex

// The right-click menu of a text field or of selectable text: cut, copy,
// paste and select all, as far as the field allows. Place it inside the
// field and point `target` at it; `copyAction` replaces the field's own copy
// where the copied text differs from what is shown.
Item {
    id: root
    // A TextInput, TextField, TextEdit or TextArea.
    property Item target: parent
    property var copyAction: null
    readonly property bool editable: target && !target.readOnly
    anchors.fill: parent

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: eventPoint => {
            if (!root.menu)
                root.menu = menuComponent.createObject(root)
            root.menu.x = eventPoint.position.x
            root.menu.y = eventPoint.position.y
            root.menu.open()
        }
    }

    // Built at the first right-click: every field has one, few are ever used,
    // and the paste entry would ask the clipboard for its formats at start.
    property Menu menu: null

    Component {
        id: menuComponent
        Menu {
            objectName: "textEditMenu"
            MenuItem {
                objectName: "cutText"
                visible: root.editable
                height: visible ? implicitHeight : 0
                text: qsTr("Cut")
                enabled: root.target && root.target.selectedText.length > 0
                onTriggered: root.target.cut()
            }
            MenuItem {
                objectName: "copySelection"
                text: qsTr("Copy")
                enabled: root.target && root.target.selectedText.length > 0
                onTriggered: root.copyAction ? root.copyAction() : root.target.copy()
            }
            MenuItem {
                objectName: "pasteText"
                visible: root.editable
                height: visible ? implicitHeight : 0
                text: qsTr("Paste")
                enabled: root.editable && root.target.canPaste
                onTriggered: root.target.paste()
            }
            MenuItem {
                objectName: "selectAllText"
                text: qsTr("Select all")
                onTriggered: {
                    root.target.forceActiveFocus()
                    root.target.selectAll()
                }
            }
        }
    }
}

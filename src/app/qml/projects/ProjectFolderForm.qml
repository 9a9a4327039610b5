import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumidex

// The name and description of a folder, as the add and edit dialogs ask for
// them. The name must hold more than blanks.
Column {
    id: form
    property alias name: nameField.text
    property alias description: descriptionField.text
    property bool showError: false
    spacing: 4

    function reset(name, description) {
        nameField.text = name
        descriptionField.text = description
        showError = false
        nameField.forceActiveFocus()
    }
    function validate() {
        showError = nameField.text.trim().length === 0
        if (showError && !nameField.activeFocus)
            nameField.forceActiveFocus()
        return !showError
    }

    Label {
        text: qsTr("Name")
        color: form.showError ? Material.color(Material.Red) : Material.hintTextColor
        font.pixelSize: 12
    }
    TextField {
        id: nameField
        objectName: "folderNameField"
        width: parent.width
        onTextChanged: if (form.showError) form.validate()
    }
    Label {
        objectName: "folderFormError"
        visible: form.showError
        text: qsTr("This field cant be empty")
        color: Material.color(Material.Red)
        font.pixelSize: 12
    }
    Item { width: 1; height: 8 }
    Label {
        text: qsTr("Description")
        color: Material.hintTextColor
        font.pixelSize: 12
    }
    TextField {
        id: descriptionField
        objectName: "folderDescriptionField"
        width: parent.width
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qt.labs.folderlistmodel
import Lumidex

// Picks a file (or, with `pickFolder`, a folder): the path on top, editable,
// and the folder's entries below. Keyboard: Up/Down move, Enter opens a
// folder or takes a file, Backspace goes up, Esc cancels.
Dialog {
    id: dialog
    property url folder
    property bool pickFolder: false
    property var nameFilters: []
    property BackupController controller
    signal chosen(url file)

    anchors.centerIn: Overlay.overlay
    width: Math.min(560, Overlay.overlay ? Overlay.overlay.width - 24 : 560)
    height: Math.min(560, Overlay.overlay ? Overlay.overlay.height - 48 : 560)
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape

    function start() {
        entries.folder = folder
        pathField.text = controller.localPath(folder)
        list.currentIndex = -1
        open()
        list.forceActiveFocus()
    }
    function goTo(url) {
        entries.folder = url
        pathField.text = controller.localPath(url)
        list.currentIndex = -1
    }
    function goUp() {
        if (entries.parentFolder.toString().length > 0)
            goTo(entries.parentFolder)
    }
    function take(url) {
        close()
        chosen(url)
    }
    function activate(index) {
        if (index < 0)
            return
        const url = entries.get(index, "fileUrl")
        if (entries.isFolder(index))
            goTo(url)
        else if (!pickFolder)
            take(url)
    }
    // The path field is the answer: choosing an entry writes it there, and
    // what the user typed wins over a selection.
    function accept() {
        const text = pathField.text.trim()
        if (text.length === 0)
            return
        const typed = controller.fileUrl(text)
        if (pickFolder)
            take(controller.isFolder(typed) ? typed : entries.folder)
        else if (controller.isFolder(typed))
            goTo(typed)
        else
            take(typed)
    }
    function select(index) {
        list.currentIndex = index
        if (index >= 0)
            pathField.text = controller.localPath(entries.get(index, "fileUrl"))
    }

    FolderListModel {
        id: entries
        showDirsFirst: true
        showDotAndDotDot: false
        showFiles: !dialog.pickFolder
        nameFilters: dialog.nameFilters
        sortCaseSensitive: false
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 4
        RowLayout {
            Layout.fillWidth: true
            ToolButton {
                objectName: "pickerUp"
                font.family: Icons.family
                font.pixelSize: 22
                text: Icons.arrowUpward
                onClicked: dialog.goUp()
            }
            TextField {
                TextEditMenu {}
                id: pathField
                objectName: "pickerPath"
                Layout.fillWidth: true
                selectByMouse: true
                onAccepted: dialog.accept()
            }
        }
        ListView {
            id: list
            objectName: "pickerList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: entries
            currentIndex: -1
            highlightMoveDuration: 0
            ScrollBar.vertical: WScrollBar {}
            Keys.onReturnPressed: dialog.activate(currentIndex)
            Keys.onEnterPressed: dialog.activate(currentIndex)
            Keys.onUpPressed: dialog.select(Math.max(0, currentIndex - 1))
            Keys.onDownPressed: dialog.select(Math.min(count - 1, currentIndex + 1))
            Keys.onPressed: event => {
                if (event.key === Qt.Key_Backspace) {
                    dialog.goUp()
                    event.accepted = true
                }
            }
            delegate: ItemDelegate {
                required property int index
                required property string fileName
                required property bool fileIsDir
                required property var fileSize
                width: ListView.view.width
                highlighted: ListView.isCurrentItem
                onClicked: dialog.select(index)
                onDoubleClicked: dialog.activate(index)
                contentItem: RowLayout {
                    spacing: 12
                    Label {
                        font.family: Icons.family
                        font.pixelSize: 20
                        text: fileIsDir ? Icons.folder : Icons.file
                        opacity: 0.6
                    }
                    Label {
                        Layout.fillWidth: true
                        elide: Text.ElideMiddle
                        textFormat: Text.PlainText
                        text: fileName
                    }
                    Label {
                        visible: !fileIsDir
                        opacity: 0.6
                        text: dialog.controller.sizeText(fileSize)
                    }
                }
            }
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "pickerCancel"
            flat: true
            text: qsTr("Cancel")
            Material.foreground: Material.hintTextColor
            onClicked: dialog.close()
        }
        Button {
            objectName: "pickerOk"
            flat: true
            text: dialog.pickFolder ? qsTr("Choose") : qsTr("Open")
            Material.foreground: Material.accent
            onClicked: dialog.accept()
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Lumidex

// "/edit_card": one card written or edited on a card-shaped page: parents,
// tags, title and content, the formatting toolbar, and undo, redo and done.
Page {
    id: screen
    objectName: "editCardScreen"
    // EditScreenArguments from the route.
    property var arguments
    readonly property alias controller: controller
    readonly property alias contentEditor: contentEditor
    readonly property alias titleField: titleField

    EditedCardController {
        id: controller
        arguments: screen.arguments
    }

    Timer {
        // Focus follows the page's arrival rather than racing it.
        interval: 100
        running: true
        onTriggered: {
            if (controller.focusOnTitle)
                titleField.forceActiveFocus()
            else if (controller.focusOnContent)
                contentEditor.forceActiveFocus()
        }
    }

    header: WAppBar {
        title: Label {
            objectName: "editTitle"
            width: 188
            height: parent.height
            leftPadding: 16
            verticalAlignment: Text.AlignVCenter
            font.pixelSize: 20
            font.weight: Font.DemiBold
            text: controller.isNew ? qsTr("Add") : qsTr("Edit")
        }
        actions: [
            ToolButton {
                objectName: "searchButton"
                focusPolicy: Qt.NoFocus
                opacity: 0.5
                font.family: Icons.family
                font.pixelSize: 24
                text: Icons.search
                onClicked: {
                    const query = controller.textInsideReferenceOrEmpty()
                    controller.closeReferenceSuggestions()
                    screen.searching = true
                    Navigation.toSearchScreen(query)
                }
            },
            ToolButton {
                objectName: "undoButton"
                focusPolicy: Qt.NoFocus
                enabled: controller.undoable
                opacity: enabled ? 0.5 : 0.2
                font.family: Icons.family
                font.pixelSize: 24
                text: Icons.undo
                onClicked: controller.undo()
            },
            ToolButton {
                objectName: "redoButton"
                focusPolicy: Qt.NoFocus
                enabled: controller.redoable
                opacity: enabled ? 0.5 : 0.2
                font.family: Icons.family
                font.pixelSize: 24
                text: Icons.redo
                onClicked: controller.redo()
            },
            ToolButton {
                objectName: "doneButton"
                focusPolicy: Qt.NoFocus
                enabled: !controller.saving
                font.family: Icons.family
                font.pixelSize: 24
                text: Icons.check
                Material.foreground: Material.accent
                onClicked: controller.done()
            }
        ]
    }

    // Back from the search opened by the search button: once the page has
    // settled, offer again the titles for the reference at the caret.
    property bool searching: false
    StackView.onActivated: {
        if (searching) {
            searching = false
            reopenSuggestions.restart()
        }
    }
    Timer {
        id: reopenSuggestions
        interval: 500
        onTriggered: controller.popReferenceSuggestionsIfPossible()
    }

    Shortcut {
        sequences: ["Ctrl+S", "Ctrl+Return"]
        onActivated: controller.done()
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: page.height + 8
        clip: true
        ScrollBar.vertical: WScrollBar {}

        // A tap beside the fields takes the focus off the tag and parent inputs.
        MouseArea {
            width: flick.width
            height: Math.max(flick.height, page.height)
            onPressed: mouse => {
                flick.forceActiveFocus()
                mouse.accepted = false
            }
        }

        Rectangle {
            id: page
            objectName: "editingPage"
            x: 8
            y: 8
            width: flick.width - 16
            height: column.implicitHeight + 16 + 32
            radius: 16
            color: Material.theme === Material.Dark ? "#424242" : "#ffffff"
            border.color: Material.theme === Material.Dark ? "transparent" : "#e0e0e0"

            ColumnLayout {
                id: column
                x: 12
                y: 8
                width: parent.width - 24
                spacing: 0

                Item { implicitHeight: 4 }

                TagInput {
                    id: parentInput
                    objectName: "parentInput"
                    Layout.fillWidth: true
                    text: controller.parentText
                    hint: inputFocused ? qsTr("Search By Title") : qsTr("Parent Card")
                    suggestions: controller.parentSuggestions
                    onEdited: text => controller.parentText = text
                    onSuggestionChosen: index => controller.chooseParentSuggestion(index)
                    onInputFocusedChanged: controller.parentFocused = inputFocused
                    leading: [
                        FromIcon { size: 16; height: 32 },
                        Repeater {
                            model: controller.parents
                            WCardFrom {
                                objectName: "parentChip"
                                height: 32
                                title: modelData
                                deletable: true
                                onTriggered: controller.removeParent(index)
                            }
                        }
                    ]
                }

                TagInput {
                    id: tagInput
                    objectName: "tagInput"
                    Layout.fillWidth: true
                    text: controller.tagText
                    hint: inputFocused ? qsTr("Input tag") : qsTr("Tag")
                    suggestions: controller.tagSuggestions
                    onEdited: text => controller.tagText = text
                    onSubmitted: controller.submitTagText()
                    onSuggestionChosen: (index, name) => controller.chooseTagSuggestion(name)
                    onInputFocusedChanged: controller.tagFocused = inputFocused
                    leading: [
                        TagIcon { size: 16; height: 32 },
                        Repeater {
                            model: controller.tags
                            // Centred on the flow's 32-high lines.
                            Item {
                                objectName: "tagChip"
                                readonly property string name: modelData
                                width: chip.width
                                height: 32
                                WCardTag {
                                    id: chip
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: modelData
                                    deletable: true
                                    onDeleteRequested: name => controller.removeTag(name)
                                }
                            }
                        }
                    ]
                }

                Rectangle {
                    Layout.fillWidth: true
                    Layout.topMargin: 2
                    Layout.bottomMargin: 2
                    implicitHeight: 1
                    color: Material.dividerColor
                }

                TextArea {
                    TextEditMenu {}
                    id: titleField
                    objectName: "titleField"
                    Layout.fillWidth: true
                    wrapMode: TextEdit.Wrap
                    topPadding: 8
                    bottomPadding: 0
                    leftPadding: 0
                    rightPadding: 0
                    background: null
                    font.pixelSize: 18
                    font.weight: Font.Bold
                    placeholderText: controller.titleHint()
                    Component.onCompleted: text = controller.title
                    onTextChanged: controller.onTitleChanged(text)
                    Keys.onTabPressed: contentEditor.forceActiveFocus()
                }

                Item { implicitHeight: AppPreferences.largeScreen ? 16 : 8 }

                ContentEditor {
                    id: contentEditor
                    Layout.fillWidth: true
                    controller: screen.controller
                    onChooseSuggestion: index => controller.chooseReferenceSuggestion(index)
                }

                Item { implicitHeight: 320 }
            }
        }
    }

    // The formatting toolbar, shown while the content field has focus.
    Row {
        id: toolbar
        objectName: "editActions"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: 4
        height: 36
        opacity: controller.contentFocused ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 250 } }

        Repeater {
            model: [
                { "name": "insertLatex", "glyph": Icons.functions, "size": 22 },
                { "name": "insertBold", "glyph": Icons.formatBold, "size": 24 },
                { "name": "insertItalic", "glyph": Icons.formatItalic, "size": 24 },
                { "name": "insertList", "glyph": Icons.formatListBulleted, "size": 24 },
                { "name": "insertReference", "glyph": Icons.link, "size": 24 }
            ]
            ToolButton {
                objectName: modelData.name
                width: 40
                height: 36
                padding: 0
                focusPolicy: Qt.NoFocus
                font.family: Icons.family
                font.pixelSize: modelData.size
                text: modelData.glyph
                Material.foreground: Material.accent
                onClicked: controller[modelData.name]()
            }
        }
    }

    ReferenceSuggestionList {
        id: suggestionList
        controller: screen.controller
        field: contentEditor
        scrollOffset: flick.contentY
        toolbarTop: toolbar.y
        highlightedIndex: contentEditor.suggestionIndex
        onChosen: index => controller.chooseReferenceSuggestion(index)
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl
import Lumidex

// The floating search bar with its panel: the history while the query is
// empty, the results otherwise. Fills its parent so that a tap beside the
// open bar closes it; while closed it takes no input outside the bar.
Item {
    id: bar
    objectName: "searchBar"

    // The bar's own controller, living as long as the bar.
    readonly property SearchController controller: SearchController {}
    // A back arrow that leaves the screen (the search screen).
    property bool showBackButton: false
    // The page has a drawer: the first button opens it while the bar is closed.
    property bool hasDrawer: false
    property bool opened: false
    // The result row that Enter opens; -1 opens the first.
    property int highlightedIndex: -1
    readonly property bool landscape: Window.width > Window.height
    readonly property bool showsResults: controller.query !== ""

    signal drawerRequested()

    function openBar() {
        opened = true
        field.forceActiveFocus()
    }

    function closeBar() {
        if (!opened)
            return
        opened = false
        field.focus = false
        clearAfterClosing.restart()
    }

    // Writes a query as if it had been typed (starts a search).
    function setQuery(text) {
        field.text = text
    }

    function moveHighlight(step) {
        if (!showsResults || controller.results.count === 0)
            return
        const last = controller.results.count - 1
        highlightedIndex = Math.max(0, Math.min(last, highlightedIndex + step))
    }

    function activate() {
        if (showsResults && highlightedIndex >= 0 && !controller.pending)
            controller.openResult(highlightedIndex)
        else
            controller.submit()
    }

    Connections {
        target: bar.controller.results
        function onModelReset() { bar.highlightedIndex = -1 }
    }

    Timer {
        id: clearAfterClosing
        interval: 250
        onTriggered: {
            if (!bar.opened)
                field.text = ""
        }
    }

    // Behind the open bar: dims the page; a tap closes the bar.
    Rectangle {
        anchors.fill: parent
        color: "#000000"
        opacity: bar.opened ? 0.3 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 250; easing.type: Easing.InOutQuad } }
    }
    MouseArea {
        objectName: "searchBackdrop"
        anchors.fill: parent
        visible: bar.opened
        onClicked: bar.closeBar()
    }

    Item {
        id: box
        objectName: "searchBarBox"
        y: 8
        height: 48
        width: Math.min(bar.width - 16, bar.landscape ? 1500 : 4800)
        x: (bar.opened || !bar.landscape) ? (bar.width - width) / 2 : 8
        Behavior on x { NumberAnimation { duration: 600 } }

        Rectangle {
            anchors.fill: parent
            radius: 4
            color: Material.dialogColor
            layer.enabled: true
            layer.effect: ElevationEffect { elevation: 4 }
        }

        // A tap on the closed bar opens it.
        MouseArea {
            anchors.fill: parent
            enabled: !bar.opened
            onClicked: bar.openBar()
        }

        Row {
            id: leading
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: 2

            ToolButton {
                objectName: "searchBackButton"
                visible: bar.showBackButton
                font.family: Icons.family
                font.pixelSize: 22
                text: Icons.arrowBack
                onClicked: Navigation.back()
            }
            ToolButton {
                objectName: bar.hasDrawer ? "drawerButton" : ""
                visible: bar.hasDrawer
                font.family: Icons.family
                font.pixelSize: 22
                text: bar.opened ? Icons.arrowBack : Icons.menu
                ToolTip.visible: hovered && !bar.opened
                ToolTip.text: qsTr("Settings")
                onClicked: bar.opened ? bar.closeBar() : bar.drawerRequested()
            }
        }

        TextField {
            TextEditMenu {}
            id: field
            objectName: "searchField"
            anchors.left: leading.right
            anchors.right: trailing.left
            anchors.leftMargin: bar.hasDrawer || bar.showBackButton ? 0 : 12
            anchors.verticalCenter: parent.verticalCenter
            placeholderText: qsTr("Search Lumidex")
            inputMethodHints: Qt.ImhNone
            EnterKey.type: Qt.EnterKeySearch
            background: Item {}
            topPadding: 0
            bottomPadding: 0
            selectByMouse: true
            onTextChanged: bar.controller.query = text
            onActiveFocusChanged: {
                if (activeFocus && !bar.opened)
                    bar.opened = true
            }

            // Esc closes the open bar before anything else sees it.
            Keys.onShortcutOverride: event => {
                event.accepted = bar.opened && event.key === Qt.Key_Escape
            }
            Keys.onEscapePressed: event => {
                event.accepted = bar.opened
                bar.closeBar()
            }
            Keys.onUpPressed: bar.moveHighlight(-1)
            Keys.onDownPressed: bar.moveHighlight(1)
            Keys.onReturnPressed: bar.activate()
            Keys.onEnterPressed: bar.activate()
        }

        Connections {
            target: bar.controller
            function onQueryChanged() {
                if (field.text !== bar.controller.query)
                    field.text = bar.controller.query
            }
        }

        Row {
            id: trailing
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.rightMargin: 2
            ToolButton {
                objectName: "searchClearButton"
                visible: bar.opened
                font.family: Icons.family
                font.pixelSize: 22
                text: field.text === "" ? Icons.search : Icons.close
                onClicked: {
                    if (field.text === "") {
                        bar.closeBar()
                    } else {
                        field.text = ""
                        field.forceActiveFocus()
                    }
                }
            }
        }
    }

    Item {
        id: panel
        objectName: "searchPanel"
        x: box.x
        y: box.y + box.height + 8 + (bar.opened ? 0 : -16)
        width: box.width
        height: Math.min(content.item ? content.item.implicitHeight : 0,
                         Window.height * 0.75, bar.height - y - 8)
        opacity: bar.opened ? 1 : 0
        visible: opacity > 0 && height > 0
        Behavior on opacity { NumberAnimation { duration: 250; easing.type: Easing.InOutQuad } }
        Behavior on y { NumberAnimation { duration: 250; easing.type: Easing.InOutQuad } }

        Rectangle {
            anchors.fill: parent
            radius: 8
            color: Material.dialogColor
            layer.enabled: true
            layer.effect: ElevationEffect { elevation: 4 }
        }

        Loader {
            id: content
            anchors.fill: parent
            anchors.topMargin: 4
            anchors.bottomMargin: 4
            clip: true
            // A new history view each time the bar opens or the panel
            // switches back to it, so the history is read afresh.
            active: bar.opened || panel.opacity > 0
            sourceComponent: bar.showsResults ? hits : history
        }

        Component {
            id: hits
            HitItems {
                controller: bar.controller
                highlightedIndex: bar.highlightedIndex
            }
        }

        Component {
            id: history
            WSearchHistory {
                controller: bar.controller
                onTapped: entry => bar.setQuery(entry)
            }
        }
    }
}

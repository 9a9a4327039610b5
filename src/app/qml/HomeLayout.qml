import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Lumidex

// The home screen ("/"): the four tab pages, kept alive together, and the
// bottom navigation bar with the add button docked in its centre.
Page {
    id: layout
    objectName: "layout"
    property int currentIndex: 0
    onCurrentIndexChanged: {
        if (currentIndex === 1)
            surfingPage.active = true
        else if (currentIndex === 2)
            tagsPage.active = true
        else if (currentIndex === 3)
            projectsPage.active = true
    }

    readonly property var tabs: [
        { "name": "home", "glyph": Icons.home },
        { "name": "surfing", "glyph": Icons.grain },
        { "name": "tags", "glyph": Icons.tag },
        { "name": "projects", "glyph": Icons.folderOpen }
    ]

    StackLayout {
        anchors.fill: parent
        currentIndex: layout.currentIndex
        MyHomePage { id: homePage }
        // Built when first shown, then kept with its seed and sort state.
        Loader {
            id: surfingPage
            active: false
            sourceComponent: CardWaterfallScreen {}
        }
        // Built when first shown, then kept.
        Loader {
            id: tagsPage
            objectName: "tagsPage"
            active: false
            sourceComponent: TagsScreen {}
        }
        Loader {
            id: projectsPage
            objectName: "projectsPage"
            active: false
            sourceComponent: ProjectsScreen {}
        }
    }

    // The bar with a notch in its centre; the add button sits in the notch and
    // rises above the bar, so the footer is tall enough to hold it and no
    // tile ever passes under the button.
    footer: Item {
        id: footer
        objectName: "bottomNavigation"
        readonly property real barHeight: 56
        readonly property real notchRadius: 34
        readonly property color barColor: Material.theme === Material.Dark ? "#2b2b2b" : "#ffffff"
        implicitHeight: barHeight + addButton.height / 2

        Rectangle {
            objectName: "bottomBar"
            anchors.bottom: parent.bottom
            width: parent.width
            height: footer.barHeight
            color: footer.barColor
            Rectangle {
                width: parent.width
                height: 1
                color: Material.dividerColor
            }
        }

        // The notch: a disc of the page's colour cut into the bar's top edge.
        Rectangle {
            width: 2 * footer.notchRadius
            height: width
            radius: width / 2
            anchors.horizontalCenter: parent.horizontalCenter
            y: addButton.y + addButton.height / 2 - footer.notchRadius
            color: layout.Material.backgroundColor
        }

        Row {
            anchors.bottom: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            height: footer.barHeight
            Repeater {
                model: 2
                TabButton {}
            }
            Item { width: 2 * footer.notchRadius + 16; height: 1 }
            Repeater {
                model: 2
                TabButton { offset: 2 }
            }
        }

        RoundButton {
            id: addButton
            objectName: "addButton"
            width: 56
            height: 56
            anchors.horizontalCenter: parent.horizontalCenter
            y: 0
            highlighted: true
            font.family: Icons.family
            font.pixelSize: 26
            text: Icons.add
            ToolTip.visible: hovered
            ToolTip.text: "添加"
            onClicked: Navigation.toEditCardScreenFor("", "", false, saved => {
                if (saved)
                    HomeController.scrollToTop()
            })
        }
    }

    component TabButton: ToolButton {
        required property int index
        property int offset: 0
        readonly property int tab: index + offset
        readonly property var entry: layout.tabs[tab]
        objectName: "tab_" + entry.name
        width: Math.min(88, (layout.width - 2 * 34 - 32) / 4)
        height: 56
        font.family: Icons.family
        font.pixelSize: 24
        text: entry.glyph
        checked: tab === layout.currentIndex
        Material.foreground: checked ? Material.accent : Material.hintTextColor
        ToolTip.visible: hovered
        ToolTip.text: layout.tabTitle(entry.name)
        onClicked: layout.selectTab(tab)
    }

    function tabTitle(name) {
        switch (name) {
        case "home": return qsTr("Home")
        case "surfing": return qsTr("Surfing")
        case "tags": return qsTr("Tags")
        case "projects": return qsTr("Projects")
        }
        return ""
    }

    // Closes the settings drawer first, as any tab change does.
    function selectTab(index) {
        homePage.settingsDrawer.close()
        layout.currentIndex = index
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Lumidex

// The home screen ("/", the home layout): the tab pages, kept alive together, and the bottom
// navigation bar with the add button docked in its centre. Tabs of screens
// that do not exist yet are not offered.
Page {
    id: layout
    objectName: "layout"
    property int currentIndex: 0

    // Tab order of the home screen; `available` marks the screens built so far.
    readonly property var tabs: [
        { "name": "home", "glyph": Icons.home, "available": true },
        { "name": "surfing", "glyph": Icons.grain, "available": true },
        { "name": "tags", "glyph": Icons.tag, "available": true },
        { "name": "projects", "glyph": Icons.folderOpen, "available": true }
    ]

    StackLayout {
        anchors.fill: parent
        currentIndex: layout.currentIndex
        MyHomePage { id: homePage }
        CardWaterfallScreen { id: surfingPage }
        // The tags and projects screens come later; their tabs are empty until then.
        Item { objectName: "tagsPage" }
        Item { objectName: "projectsPage" }
    }

    footer: ToolBar {
        objectName: "bottomNavigation"
        height: 56
        background: Rectangle {
            color: Material.theme === Material.Dark ? "#2b2b2b" : "#ffffff"
            Rectangle {
                width: parent.width
                height: 1
                color: Material.dividerColor
            }
        }

        Row {
            anchors.centerIn: parent
            spacing: 48
            Repeater {
                model: layout.tabs.filter(tab => tab.available)
                ToolButton {
                    objectName: "tab_" + modelData.name
                    font.family: Icons.family
                    font.pixelSize: 24
                    text: modelData.glyph
                    checked: index === layout.currentIndex
                    Material.foreground: checked ? Material.accent : Material.hintTextColor
                    onClicked: {
                        homePage.settingsDrawer.close()
                        layout.currentIndex = index
                    }
                }
            }
            // The centre notch of the add button.
            Item { width: 56; height: 1 }
        }
    }

    RoundButton {
        objectName: "addButton"
        width: 56
        height: 56
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 28
        z: 10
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

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Lumidex

// The top bar of a screen: a title item on the left, actions on the right.
ToolBar {
    id: bar
    property alias title: titleSlot.children
    property alias actions: actionRow.children
    property real titleSpacing: 0
    height: AppPreferences.largeScreen ? 52 : 40
    Material.background: Material.theme === Material.Dark ? "#2b2b2b" : "#ffffff"
    Material.foreground: Material.theme === Material.Dark ? "white" : "#212121"

    RowLayout {
        anchors.fill: parent
        spacing: 0
        Item { implicitWidth: bar.titleSpacing }
        Item {
            id: titleSlot
            Layout.fillHeight: true
            implicitWidth: childrenRect.width
        }
        Item { Layout.fillWidth: true }
        Row {
            id: actionRow
            Layout.alignment: Qt.AlignVCenter
        }
    }
}

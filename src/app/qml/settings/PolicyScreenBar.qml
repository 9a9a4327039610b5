import QtQuick
import QtQuick.Controls
import Lumidex

// The bar of the policy screens: back, and the screen's title.
WAppBar {
    id: bar
    property string text
    title: Row {
        height: parent.height
        ToolButton {
            objectName: "backButton"
            height: parent.height
            font.family: Icons.family
            font.pixelSize: 24
            text: Icons.arrowBack
            onClicked: Navigation.back()
        }
        Label {
            height: parent.height
            verticalAlignment: Text.AlignVCenter
            textFormat: Text.PlainText
            font.pixelSize: 18
            text: bar.text
        }
    }
}

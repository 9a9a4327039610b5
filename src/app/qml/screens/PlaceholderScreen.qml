import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumidex

// A registered route whose screen is not built yet: a titled page with a way back.
Page {
    id: screen
    objectName: "placeholderScreen"
    property var arguments
    property string route

    header: WAppBar {
        title: ToolButton {
            objectName: "backButton"
            height: parent.height
            font.family: Icons.family
            font.pixelSize: 24
            text: Icons.arrowBack
            onClicked: Navigation.back()
        }
    }

    Label {
        anchors.centerIn: parent
        text: screen.route
        opacity: 0.5
    }
}

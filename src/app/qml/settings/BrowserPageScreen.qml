import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lumidex

// A published page of the operator: opened in the system browser when the
// screen is entered, with its address shown and a button to open it again.
Page {
    id: screen
    property var arguments
    property string pageTitle
    property string address
    signal openRequested()

    Component.onCompleted: if (address.length > 0) openRequested()

    header: PolicyScreenBar { text: screen.pageTitle }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 8
        spacing: 12

        Label {
            objectName: "pageAddress"
            Layout.fillWidth: true
            wrapMode: Text.WrapAnywhere
            textFormat: Text.PlainText
            text: screen.address.length > 0 ? screen.address : qsTr("none")
        }
        Button {
            objectName: "openInBrowser"
            visible: screen.address.length > 0
            text: qsTr("Open in browser")
            onClicked: screen.openRequested()
        }
        Item { Layout.fillHeight: true }
    }
}

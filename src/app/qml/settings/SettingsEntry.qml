import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A tappable settings row with an optional line of small text below.
ItemDelegate {
    id: entry
    property string subtitle
    property bool dot: false

    Layout.fillWidth: true
    contentItem: ColumnLayout {
        spacing: 2
        Row {
            spacing: 6
            Label {
                text: entry.text
                textFormat: Text.PlainText
            }
            Rectangle {
                objectName: "updateDot"
                visible: entry.dot
                anchors.verticalCenter: parent.verticalCenter
                width: 8
                height: 8
                radius: 4
                color: "#e53935"
            }
        }
        Label {
            visible: entry.subtitle.length > 0
            text: entry.subtitle
            textFormat: Text.PlainText
            font.pixelSize: 12
            opacity: 0.7
        }
    }
}

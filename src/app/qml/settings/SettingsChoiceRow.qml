import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A settings row: its label on the left, a drop-down of fixed width on the right.
ItemDelegate {
    id: row
    property alias choice: combo
    property var values: []
    property var current
    // The shown text of a value; values are translation keys or numbers.
    property var label: value => String(value)
    signal chosen(var value)

    Layout.fillWidth: true
    hoverEnabled: false
    contentItem: RowLayout {
        Label {
            Layout.fillWidth: true
            text: row.text
            elide: Text.ElideRight
        }
        ComboBox {
            id: combo
            objectName: row.objectName + "Choice"
            // As wide as its widest choice ("System" did not fit in a fixed 92).
            implicitContentWidthPolicy: ComboBox.WidestText
            model: row.values.map(row.label)
            currentIndex: row.values.indexOf(row.current)
            onActivated: index => row.chosen(row.values[index])
        }
    }
}

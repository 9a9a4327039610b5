import QtQuick
import QtQuick.Controls
import Lumidex

// "/search": a page whose body is one search bar with a back arrow. The
// route's argument is the initial query: written into the bar once it has
// opened, unless it is blank, in which case the history shows.
Page {
    id: screen
    objectName: "searchScreen"
    property var arguments
    readonly property alias searchBar: bar

    SearchBar {
        id: bar
        anchors.fill: parent
        showBackButton: true
    }

    Timer {
        interval: 100
        running: true
        onTriggered: {
            bar.openBar()
            const query = typeof screen.arguments === "string" ? screen.arguments : ""
            if (query.trim() !== "")
                bar.setQuery(query)
        }
    }
}

import QtQuick
import QtQuick.Controls
import Lumidex

// Placeholder until the Surfing view is built.
Page {
    objectName: "cardWaterfallScreen"
}

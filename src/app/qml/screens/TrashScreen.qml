import QtQuick
import Lumidex

// Placeholder until the screen is built.
PlaceholderScreen {
    objectName: "trashScreen"
}

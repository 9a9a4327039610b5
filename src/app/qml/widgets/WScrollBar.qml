import QtQuick
import QtQuick.Controls
import Lumidex

// A vertical scroll bar that stays visible on desktop while there is more to
// scroll, so long lists show where they are and can be dragged.
ScrollBar {
    policy: AppPreferences.largeScreen && size < 0.99 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
    minimumSize: 0.04
}

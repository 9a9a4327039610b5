pragma Singleton
import QtQuick
import Lumidex

// Material Icons code points used across the application.
QtObject {
    readonly property string family: "Material Icons"
    readonly property string home: "\ue88a"
    readonly property string homeOutline: "\ue88a"
    readonly property string grain: "\ue3ea"
    readonly property string tag: "\ue54e"
    readonly property string folderOpen: "\ue2c8"
    readonly property string add: "\ue145"
    readonly property string share: "\ue80d"
    readonly property string link: "\ue157"
    readonly property string search: "\ue8b6"
    readonly property string edit: "\ue3c9"
    readonly property string moreVert: "\ue5d4"
    readonly property string menu: "\ue5d2"
    readonly property string folder: "\ue2c7"
    readonly property string file: "\ue24d"
    readonly property string arrowUpward: "\ue5d8"
    readonly property string copy: "\ue14d"
    readonly property string deleteIcon: "\ue872"
    readonly property string clear: "\ue14c"
    readonly property string playlistAdd: "\ue03b"
    readonly property string title: "\ue264"
    readonly property string notes: "\ue26c"
    readonly property string undo: "\ue166"
    readonly property string redo: "\ue15a"
    readonly property string check: "\ue5ca"
    readonly property string functions: "\ue24a"
    readonly property string formatBold: "\ue238"
    readonly property string formatItalic: "\ue23f"
    readonly property string formatListBulleted: "\ue241"
}

import QtQuick
import Lumidex

AddChildIcon {
    glyphSize: 22
    plusSize: 14
    implicitWidth: glyphSize + plusSize / 2 + 6
}

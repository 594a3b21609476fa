// The square brand mark: gradient tile, pulse line, attention dot. Hidden from
// assistive technologies.
import QtQuick
import Harkwell

BrandMarkItem {
    property real size: 22
    width: size
    height: size
    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true
}

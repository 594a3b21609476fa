// The square brand mark: gradient tile, pulse line, attention dot. Hidden from
// assistive technologies.
import QtQuick
import Harkwell 1.0

BrandMarkPainter {
    property real size: 22
    width: size
    height: size
    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true
}

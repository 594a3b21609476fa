import QtQuick
import Harkwell

Rectangle {
    property color tint: Qt.rgba(Appearance.windowText.r, Appearance.windowText.g, Appearance.windowText.b, 0.15)
    implicitHeight: 1
    height: 1
    color: tint
}

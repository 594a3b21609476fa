import QtQuick

Rectangle {
    property color tint: Qt.rgba(appearance.windowText.r, appearance.windowText.g, appearance.windowText.b, 0.15)
    implicitHeight: 1
    height: 1
    color: tint
}

import QtQuick

Rectangle {
    id: divider
    property color tint: Qt.rgba(system.windowText.r, system.windowText.g, system.windowText.b, 0.15)
    implicitHeight: 1
    height: 1
    color: tint
    SystemPalette { id: system }
}

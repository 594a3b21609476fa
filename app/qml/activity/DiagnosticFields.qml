// An event's raw fields for diagnosis, "key: value" one a line, selectable.
import QtQuick
import Harkwell

Rectangle {
    id: block
    property var lines: []
    readonly property color quaternary: ViewTexts.secondaryColor(Appearance.dark)

    implicitWidth: text.implicitWidth + 12
    implicitHeight: text.implicitHeight + 12
    radius: 4
    color: Qt.rgba(quaternary.r, quaternary.g, quaternary.b, 0.12)

    SelectableLabel {
        wrapMode: TextEdit.WrapAnywhere
        id: text
        objectName: "diagnosticFields"
        x: 6
        y: 6
        width: block.width - 12
        text: block.lines.join("\n")
        color: ViewTexts.secondaryColor(Appearance.dark)
    }
}

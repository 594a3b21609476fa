// An event's raw fields for diagnosis, "key: value" one a line, selectable.
import QtQuick
import Harkwell

Rectangle {
    id: block
    property var lines: []

    implicitWidth: text.implicitWidth + 12
    implicitHeight: text.implicitHeight + 12
    radius: 4
    color: ViewTexts.tint(ViewTexts.secondaryColor(Appearance.dark))

    SelectableLabel {
        wrapMode: TextEdit.WrapAnywhere
        id: text
        objectName: "diagnosticFields"
        x: 6
        y: 6
        width: block.width - 12
        text: block.lines.join("\n")
        color: Appearance.secondaryText
    }
}

// Text the user can select and copy: paths, commands, reports.
import QtQuick

TextEdit {
    readOnly: true
    selectByMouse: true
    textFormat: TextEdit.PlainText
    wrapMode: TextEdit.Wrap
    color: appearance.windowText
    selectionColor: appearance.highlight
    selectedTextColor: appearance.highlightedText
    font.pixelSize: 11
    font.family: "monospace"
}

// An identifier, path or raw field: monospaced, selectable, never markup.
import QtQuick

TextEdit {
    readOnly: true
    selectByMouse: true
    textFormat: TextEdit.PlainText
    wrapMode: TextEdit.WrapAnywhere
    color: appearance.windowText
    selectionColor: appearance.highlight
    selectedTextColor: appearance.highlightedText
    font.family: "monospace"
    font.pixelSize: 11
}

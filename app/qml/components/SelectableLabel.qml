// Text the user can select and copy: paths, commands, reports.
import QtQuick
import Harkwell

TextEdit {
    readOnly: true
    selectByMouse: true
    textFormat: TextEdit.PlainText
    wrapMode: TextEdit.Wrap
    color: Appearance.windowText
    selectionColor: Appearance.highlight
    selectedTextColor: Appearance.highlightedText
    font.pixelSize: 11
    font.family: "monospace"
}

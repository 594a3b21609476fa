// The ring on the chosen row of a list while the list has the keyboard
// focus: just inside the row's selection fill, in the colour of the row's
// text, which reads on that fill.
import QtQuick
import Harkwell

Rectangle {
    anchors.fill: parent
    anchors.margins: 2
    radius: 4
    color: "transparent"
    border.width: 2
    border.color: Appearance.highlightedText
}

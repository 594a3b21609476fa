// The ring on the chosen row of a list while the list has the keyboard
// focus: just inside the row's selection fill, in the colour of the row's
// text, which reads on that fill. Around a list with no row chosen, on the
// list's own surface, it takes the focus colour.
import QtQuick
import Harkwell

Rectangle {
    // On the selection fill (a chosen row), or on the list's surface.
    property bool inSelection: true

    anchors.fill: parent
    anchors.margins: 2
    radius: 4
    color: "transparent"
    border.width: 2
    border.color: inSelection ? Appearance.highlightedText : Appearance.focusRing
}

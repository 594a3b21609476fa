// The face that shows a control's state at 3:1 or better on every surface
// (the style's faces hardly stand out from a dark window): edged in the
// controls' edge colour on the list colour, and when chosen filled with the
// selection colour. The window draws the keyboard focus around it
// (FocusFrame): a highlighted edge did not stand out from a chosen face.
import QtQuick
import QtQuick.Templates as T
import Harkwell

Rectangle {
    // The box, switch or segment this is the face of.
    required property T.AbstractButton button

    color: button.checked ? Appearance.selectionFill : button.down ? Appearance.midlight : Appearance.base
    border.width: 1
    border.color: button.checked ? Appearance.selectionFill : Appearance.controlEdge
}

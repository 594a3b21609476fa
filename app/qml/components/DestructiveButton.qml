// A button whose action deletes something: its title in red (as dark or light
// as it takes to read on every part of the button's face) while it can be pressed, dimmed like
// every other control while it can't. With `destructive` false it is a plain
// or a prominent button (the review sheet's buttons change their role with
// the action).
import QtQuick
import Harkwell

PrimaryActionButton {
    property bool destructive: true
    readonly property color red: ViewTexts.statusText(Sessions.Failed, Appearance.buttonFace)
    readonly property color title: destructive ? red : prominent ? Appearance.highlightedText : Appearance.buttonText

    prominent: false
    palette.active.buttonText: title
    palette.inactive.buttonText: title
}

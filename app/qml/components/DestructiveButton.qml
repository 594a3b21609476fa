// A button whose action deletes something: its title in red (as dark or light
// as it takes to read on the button) while it can be pressed, dimmed like
// every other control while it can't. With
// `destructive` false it is a plain button (the review sheet's buttons
// change their role with the action).
import QtQuick
import QtQuick.Controls
import Harkwell 1.0

Button {
    property bool destructive: true
    readonly property color red: Views.readableText(Views.statusColor("failed", appearance.dark), appearance.button, 5)

    palette.active.buttonText: destructive ? red : appearance.buttonText
    palette.inactive.buttonText: destructive ? red : appearance.buttonText
    // Set here too: an unset group takes the active group's colour.
    palette.disabled.buttonText: appearance.disabledText
}

// One segment of a segmented control. The chosen one is filled with the
// selection colour and titled in the selection's text colour; the others are
// edged in the controls' edge colour on the list colour, so the choice shows
// at 3:1 or better against them (the style's pressed face hardly differs).
import QtQuick
import QtQuick.Controls
import Harkwell

Button {
    id: control
    readonly property color title: checked ? Appearance.highlightedText : Appearance.buttonText

    checkable: true
    palette.active.buttonText: title
    palette.inactive.buttonText: title
    // Set here too: an unset group takes the active group's colour.
    palette.disabled.buttonText: Appearance.disabledText

    background: ControlFace {
        button: control
        implicitWidth: 40
        implicitHeight: 24
        radius: 3
    }
}

// The look of a screen's main call to action: the button filled with the
// accent colour, its title in the highlighted-text colour (which reads on the
// fill at 4.5:1 or better, Appearance.selectionFill). `prominent` false draws
// the style's plain button, for a button that is the main call only in some
// states. A disabled one keeps its fill, faded, and a dimmed title.
import QtQuick
import QtQuick.Controls
import Harkwell

Button {
    id: control
    property bool prominent: true
    readonly property color fill: Appearance.selectionFill

    highlighted: prominent

    palette.active.buttonText: prominent ? Appearance.highlightedText : Appearance.buttonText
    palette.inactive.buttonText: prominent ? Appearance.highlightedText : Appearance.buttonText
    palette.disabled.buttonText: prominent ? Qt.rgba(Appearance.highlightedText.r, Appearance.highlightedText.g,
                                                     Appearance.highlightedText.b, 0.75)
                                           : Appearance.disabledText

    // Laid over the style's own face (so size, shape and focus frame stay
    // the style's), under the title.
    Rectangle {
        parent: control.background
        anchors.fill: parent
        visible: control.prominent
        opacity: control.enabled ? 1 : 0.45
        radius: 3
        color: control.down ? Qt.darker(control.fill, 1.15) : control.fill
        border.color: Qt.darker(control.fill, 1.25)
    }
}

// A checkbox whose box shows at 3:1 or better on every surface, ticked or
// not (the style's box hardly stands out from a dark window): edged in the
// controls' edge colour, and when ticked filled with the selection colour
// under a check in the selection's text colour.
import QtQuick
import QtQuick.Controls
import Harkwell

CheckBox {
    id: control

    indicator: ControlFace {
        button: control
        x: control.mirrored ? control.width - width - control.rightPadding : control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        implicitWidth: 14
        implicitHeight: 14
        radius: 3
        opacity: control.enabled ? 1 : 0.45

        Symbol {
            anchors.fill: parent
            anchors.margins: 1
            visible: control.checked
            name: "checkmark"
            color: Appearance.highlightedText
        }
    }
}

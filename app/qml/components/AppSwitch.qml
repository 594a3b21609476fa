// A switch whose state shows at 3:1 or better on every surface (the style's
// switch that is off hardly stands out from a dark window): off, a track
// edged in the controls' edge colour with a knob of that colour on the
// left; on, a track filled with the selection colour with a knob in the
// selection's text colour on the right.
import QtQuick
import QtQuick.Controls
import Harkwell

Switch {
    id: control

    indicator: ControlFace {
        button: control
        x: control.text ? (control.mirrored ? control.width - width - control.rightPadding : control.leftPadding)
                        : control.leftPadding + (control.availableWidth - width) / 2
        y: control.topPadding + (control.availableHeight - height) / 2
        implicitWidth: 34
        implicitHeight: 18
        radius: height / 2

        Rectangle {
            width: 14
            height: 14
            radius: 7
            y: 2
            x: 2 + control.visualPosition * (parent.width - width - 4)
            color: control.checked ? Appearance.highlightedText : Appearance.controlEdge
            Behavior on x {
                enabled: !control.down
                SmoothedAnimation { velocity: 200 }
            }
        }
    }
}

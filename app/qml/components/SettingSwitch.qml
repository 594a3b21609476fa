// A labelled switch bound to a stored setting: it shows the stored value and
// writes only what the user toggles (through `toggledTo`).
import QtQuick
import QtQuick.Controls
import Harkwell

FormRow {
    id: row
    property bool value
    property alias switchEnabled: control.enabled
    signal toggledTo(bool value)

    labelEnabled: control.enabled

    AppSwitch {
        id: control
        objectName: "switch"
        // The style draws a disabled switch as an enabled one.
        opacity: enabled ? 1 : 0.45
        checked: row.value
        Accessible.name: row.label
        onToggled: {
            const chosen = checked
            // The stored value decides what is shown, also after a refusal.
            checked = Qt.binding(() => row.value)
            row.toggledTo(chosen)
        }
    }
}

// A stepper: the label and value text, with − and + that move the value one
// step within its bounds. Only a press writes (through `stepped`).
import QtQuick
import QtQuick.Controls
import Harkwell

FormRow {
    id: stepper
    property real value
    property string valueText
    property int range: SetupViewTexts.StaleThreshold  // a SetupViewTexts.Range
    signal stepped(real value)

    Label {
        text: stepper.valueText
        textFormat: Text.PlainText
        color: Appearance.secondaryText
    }
    Button {
        objectName: "stepDown"
        text: "\u2212"
        implicitWidth: 30
        enabled: SetupViewTexts.canStep(stepper.value, -1, stepper.range)
        onClicked: stepper.stepped(SetupViewTexts.stepped(stepper.value, -1, stepper.range))
    }
    Button {
        objectName: "stepUp"
        text: "+"
        implicitWidth: 30
        enabled: SetupViewTexts.canStep(stepper.value, 1, stepper.range)
        onClicked: stepper.stepped(SetupViewTexts.stepped(stepper.value, 1, stepper.range))
    }
}

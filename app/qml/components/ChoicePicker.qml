// A picker over [{label, value}] choices bound to a stored value. A stored
// value that is no choice's selects nothing; only a choice the user makes is
// written back (through `picked`).
import QtQuick
import QtQuick.Controls
import Harkwell

ComboBox {
    id: picker
    property var choices: []
    property var value
    signal picked(var value)

    model: choices
    textRole: "label"
    currentIndex: SetupViewTexts.choiceIndex(choices, value)
    displayText: currentIndex >= 0 ? choices[currentIndex].label : ""
    implicitContentWidthPolicy: ComboBox.WidestText
    onActivated: index => {
        const chosen = choices[index].value
        // Re-bind: the model's value decides what is shown.
        currentIndex = Qt.binding(() => SetupViewTexts.choiceIndex(choices, value))
        picked(chosen)
    }
}

// A picker over the choices of one setting or list filter (SettingChoices):
// the choices know which row shows the stored value (none when it is no
// choice's), and only a row the user picks is written back.
import QtQuick
import QtQuick.Controls
import Harkwell

ComboBox {
    id: picker
    required property SettingChoices choices

    model: choices
    textRole: "label"
    currentIndex: choices.currentIndex
    implicitContentWidthPolicy: ComboBox.WidestText
    onActivated: index => {
        // Re-bind: the stored value decides what is shown.
        currentIndex = Qt.binding(() => choices.currentIndex)
        choices.pick(index)
    }
}

// Hours and minutes of a minute-of-the-day setting. The stored minute is
// shown as its time of day directly, and a pick writes hour × 60 + minute
// (through `picked`); nothing is written unless the user changes it.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Harkwell

RowLayout {
    id: picker
    property var minuteOfDay: 0
    signal picked(var minuteOfDay)

    function pickedNow() {
        const minute = SetupViewTexts.minuteOfDay(hours.value, minutes.value)
        hours.value = Qt.binding(() => SetupViewTexts.hourOf(picker.minuteOfDay))
        minutes.value = Qt.binding(() => SetupViewTexts.minuteOf(picker.minuteOfDay))
        picked(minute)
    }

    spacing: 2
    SpinBox {
        id: hours
        objectName: "hours"
        from: 0
        to: 23
        wrap: true
        editable: true
        value: SetupViewTexts.hourOf(picker.minuteOfDay)
        textFromValue: (v, locale) => (v < 10 ? "0" : "") + v
        valueFromText: (text, locale) => parseInt(text, 10)
        onValueModified: picker.pickedNow()
    }
    Label {
        text: ":"
        textFormat: Text.PlainText
    }
    SpinBox {
        id: minutes
        objectName: "minutes"
        from: 0
        to: 59
        wrap: true
        editable: true
        value: SetupViewTexts.minuteOf(picker.minuteOfDay)
        textFromValue: (v, locale) => (v < 10 ? "0" : "") + v
        valueFromText: (text, locale) => parseInt(text, 10)
        onValueModified: picker.pickedNow()
    }
}

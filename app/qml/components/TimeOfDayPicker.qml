// Hours and minutes of a minute-of-the-day setting. The stored minute is
// shown as its time of day directly, and a pick writes hour × 60 + minute
// (through `picked`); nothing is written unless the user changes it.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Harkwell 1.0

RowLayout {
    id: picker
    property var minuteOfDay: 0
    signal picked(var minuteOfDay)

    function pickedNow() {
        const minute = SetupViews.minuteOfDay(hours.value, minutes.value)
        hours.value = Qt.binding(() => SetupViews.hourOf(picker.minuteOfDay))
        minutes.value = Qt.binding(() => SetupViews.minuteOf(picker.minuteOfDay))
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
        value: SetupViews.hourOf(picker.minuteOfDay)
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
        value: SetupViews.minuteOf(picker.minuteOfDay)
        textFromValue: (v, locale) => (v < 10 ? "0" : "") + v
        valueFromText: (text, locale) => parseInt(text, 10)
        onValueModified: picker.pickedNow()
    }
}

// A row of joined segments, one of them chosen.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Harkwell

Row {
    id: picker
    property var options: []   // [{ value, name, label }]: an enum case, its name for tests, its text
    property int value
    signal picked(int value)

    Repeater {
        model: picker.options
        delegate: SegmentButton {
            required property var modelData
            required property int index
            objectName: "segment:" + modelData.name
            text: modelData.label
            checked: picker.value === modelData.value
            font.pixelSize: 12
            leftPadding: 8
            rightPadding: 8
            topPadding: 4
            bottomPadding: 4
            onClicked: {
                picker.picked(modelData.value)
                // A click toggles a checkable button and drops the binding:
                // choosing the chosen segment again must leave it chosen.
                checked = Qt.binding(() => picker.value === modelData.value)
            }
        }
    }
}

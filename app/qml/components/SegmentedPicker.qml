// A row of joined segments, one of them chosen.
pragma ComponentBehavior: Bound
import QtQuick
import Harkwell

Row {
    id: picker
    property var options: []   // [{ value, name, label }]: an enum case, its name for tests, its text
    property int value
    // A segment's objectName: this, then its option's name.
    property string namePrefix: "segment:"
    // Small segments, as in a bar of small controls; otherwise the style's size.
    property bool compact: false
    signal picked(int value)

    Repeater {
        model: picker.options
        delegate: SegmentButton {
            id: segment
            required property var modelData
            required property int index
            objectName: picker.namePrefix + modelData.name
            text: modelData.label
            checked: picker.value === modelData.value
            states: State {
                when: picker.compact
                PropertyChanges {
                    target: segment
                    font.pixelSize: 12
                    leftPadding: 8
                    rightPadding: 8
                    topPadding: 4
                    bottomPadding: 4
                }
            }
            onClicked: {
                picker.picked(modelData.value)
                // A click toggles a checkable button and drops the binding:
                // choosing the chosen segment again must leave it chosen.
                checked = Qt.binding(() => picker.value === modelData.value)
            }
        }
    }
}

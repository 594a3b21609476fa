// Which session signals the agent's hooks deliver, and how well each is
// established: signal, level (in its colour) and a note that wraps.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Harkwell

GridLayout {
    id: grid
    property string provider
    readonly property var items: SetupViewTexts.coverageItems(provider)

    columns: 3
    columnSpacing: 10
    rowSpacing: 4

    Repeater {
        model: grid.items
        delegate: Label {
            required property var modelData
            text: modelData.signal
            textFormat: Text.PlainText
            Layout.row: index
            Layout.column: 0
            Layout.alignment: Qt.AlignTop
            required property int index
        }
    }
    Repeater {
        model: grid.items
        delegate: Label {
            required property var modelData
            required property int index
            text: modelData.label
            textFormat: Text.PlainText
            font.weight: Font.Medium
            color: SetupViewTexts.color(modelData.colourRole, Appearance.dark)
            Layout.row: index
            Layout.column: 1
            Layout.alignment: Qt.AlignTop
        }
    }
    Repeater {
        model: grid.items
        delegate: Label {
            required property var modelData
            required property int index
            text: modelData.note
            textFormat: Text.PlainText
            font.pixelSize: 11
            color: ViewTexts.secondaryColor(Appearance.dark)
            wrapMode: Text.Wrap
            Layout.row: index
            Layout.column: 2
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
        }
    }
}

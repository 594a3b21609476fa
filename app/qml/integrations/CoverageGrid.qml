// Which session signals the agent's hooks deliver, and how well each is
// established: signal, level (in its colour) and a note that wraps.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Harkwell

GridLayout {
    id: grid
    // The agent's coverage rows: signal, label, colourRole, note.
    property QtObject items

    columns: 3
    columnSpacing: 10
    rowSpacing: 4

    Repeater {
        model: grid.items
        delegate: Label {
            required property string signal
            required property int index
            text: signal
            textFormat: Text.PlainText
            Layout.row: index
            Layout.column: 0
            Layout.alignment: Qt.AlignTop
        }
    }
    Repeater {
        model: grid.items
        delegate: Label {
            required property string label
            required property string colourRole
            required property int index
            text: label
            textFormat: Text.PlainText
            font.weight: Font.Medium
            color: SetupViewTexts.textColor(colourRole, Appearance.textSurface)
            Layout.row: index
            Layout.column: 1
            Layout.alignment: Qt.AlignTop
        }
    }
    Repeater {
        model: grid.items
        delegate: Label {
            required property string note
            required property int index
            text: note
            textFormat: Text.PlainText
            font.pixelSize: 11
            color: Appearance.secondaryText
            wrapMode: Text.Wrap
            Layout.row: index
            Layout.column: 2
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
        }
    }
}

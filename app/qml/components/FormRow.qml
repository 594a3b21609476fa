// A labelled row of a form: the label at the leading edge, the value or
// controls the user of the row adds at the trailing edge.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

RowLayout {
    id: row
    property alias label: labelText.text
    // A row whose control is disabled dims its label too.
    property alias labelEnabled: labelText.enabled

    spacing: 12
    Layout.fillWidth: true

    Label {
        id: labelText
        textFormat: Text.PlainText
        // One line: a wrapping label makes the row's height depend on its
        // width, and the row then keeps its controls where an earlier,
        // narrower pass put them.
        elide: Text.ElideRight
        Layout.fillWidth: true
    }
}

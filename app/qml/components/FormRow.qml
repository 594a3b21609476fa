// A labelled row of a form: the label at the leading edge, the value or
// control at the trailing edge.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

RowLayout {
    id: row
    property alias label: labelText.text
    default property alias trailing: trailingRow.data

    spacing: 12
    Layout.fillWidth: true

    Label {
        id: labelText
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    RowLayout {
        id: trailingRow
        spacing: 6
        Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
    }
}

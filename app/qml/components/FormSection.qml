// One section of a grouped settings form: an optional header above a rounded
// group of rows, an optional footer below it.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Harkwell

ColumnLayout {
    id: section
    property string header
    property string footer
    default property alias rows: group.cardContent
    readonly property color secondary: Appearance.secondaryText

    spacing: 6
    Layout.fillWidth: true

    Label {
        visible: section.header !== ""
        text: section.header
        textFormat: Text.PlainText
        font.pixelSize: 12
        font.weight: Font.DemiBold
        color: section.secondary
        Layout.leftMargin: 4
    }
    CardBox {
        id: group
        Layout.fillWidth: true
        columnSpacing: 10
    }
    Label {
        visible: section.footer !== ""
        text: section.footer
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 11
        color: section.secondary
        Layout.fillWidth: true
        Layout.leftMargin: 4
        Layout.rightMargin: 4
    }
}

// One of the welcome screen's three benefits: symbol, title, text.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Harkwell 1.0

ColumnLayout {
    id: tile
    property string symbol
    property string title
    property string text

    spacing: 6
    Layout.fillWidth: true
    Layout.preferredWidth: 1
    Layout.alignment: Qt.AlignTop
    Accessible.role: Accessible.StaticText
    Accessible.name: title + ". " + text

    SetupSymbol {
        name: tile.symbol
        color: appearance.highlight
        Layout.preferredWidth: 28
        Layout.preferredHeight: 28
    }
    Label {
        text: tile.title
        textFormat: Text.PlainText
        font.weight: Font.DemiBold
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    Label {
        text: tile.text
        textFormat: Text.PlainText
        font.pixelSize: 12
        color: Views.secondaryColor(appearance.dark)
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
}

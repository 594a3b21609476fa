// One of the welcome screen's three benefits: symbol, title, text. The
// screen gives it its width; its height follows from the wrapped text.
import QtQuick
import QtQuick.Controls
import Harkwell

Column {
    id: tile
    property string symbol
    property string title
    property string text

    spacing: 6
    Accessible.role: Accessible.StaticText
    Accessible.name: title + ". " + text

    Symbol {
        name: tile.symbol
        color: Appearance.highlight
        width: 28
        height: 28
    }
    Label {
        width: tile.width
        text: tile.title
        textFormat: Text.PlainText
        font.weight: Font.DemiBold
        wrapMode: Text.Wrap
    }
    Label {
        width: tile.width
        text: tile.text
        textFormat: Text.PlainText
        font.pixelSize: 12
        color: Appearance.secondaryText
        wrapMode: Text.Wrap
    }
}

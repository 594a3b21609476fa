// A count over its title, coloured by its status from 1 up and in the
// secondary colour at 0: a summary card, a figure of the tray panel's row.
import QtQuick
import QtQuick.Controls
import Harkwell

Column {
    id: card
    property string title
    property int value
    property int status  // a Sessions.Status
    property int valueSize: 20
    property int titleSize: 11

    spacing: 1
    Accessible.role: Accessible.StaticText
    Accessible.name: value + " " + title

    Label {
        text: String(card.value)
        textFormat: Text.PlainText
        font.pixelSize: card.valueSize
        font.weight: Font.DemiBold
        color: card.value >= 1 ? ViewTexts.statusText(card.status, Appearance.textSurface) : Appearance.secondaryText
        Accessible.ignored: true
    }
    Label {
        text: card.title
        textFormat: Text.PlainText
        font.pixelSize: card.titleSize
        color: Appearance.secondaryText
        Accessible.ignored: true
    }
}

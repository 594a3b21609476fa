// One summary card: the count over its title, coloured by its status from 1 up.
import QtQuick
import QtQuick.Controls
import Harkwell

Column {
    id: card
    property string title
    property int value
    property int status  // a Sessions.Status

    spacing: 1
    Accessible.role: Accessible.StaticText
    Accessible.name: value + " " + title

    Label {
        text: String(card.value)
        textFormat: Text.PlainText
        font.pixelSize: 20
        font.weight: Font.DemiBold
        color: card.value >= 1 ? ViewTexts.statusText(card.status, Appearance.textSurface) : Appearance.secondaryText
        Accessible.ignored: true
    }
    Label {
        text: card.title
        textFormat: Text.PlainText
        font.pixelSize: 11
        color: Appearance.secondaryText
        Accessible.ignored: true
    }
}

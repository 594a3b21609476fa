// One summary card: the count over its title, coloured by its status from 1 up.
import QtQuick
import QtQuick.Controls
import Harkwell 1.0

Column {
    id: card
    property string title
    property int value
    property string status
    readonly property bool dark: appearance.dark

    spacing: 1
    Accessible.role: Accessible.StaticText
    Accessible.name: value + " " + title

    Label {
        text: String(card.value)
        textFormat: Text.PlainText
        font.pixelSize: 20
        font.weight: Font.DemiBold
        color: card.value >= 1 ? Views.statusColor(card.status, card.dark) : Views.secondaryColor(card.dark)
        Accessible.ignored: true
    }
    Label {
        text: card.title
        textFormat: Text.PlainText
        font.pixelSize: 11
        color: Views.secondaryColor(card.dark)
        Accessible.ignored: true
    }
}

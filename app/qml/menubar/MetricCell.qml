// One figure of the panel's metrics row: the value over its title, in the
// status colour from 1 up and in the secondary colour at 0.
import QtQuick
import QtQuick.Controls
import Harkwell

Column {
    id: cell
    property string title
    property int value
    property int status  // a Sessions.Status

    Accessible.role: Accessible.StaticText
    Accessible.name: value + " " + title

    Label {
        text: String(cell.value)
        textFormat: Text.PlainText
        font.pixelSize: 15
        font.weight: Font.DemiBold
        color: cell.value >= 1 ? ViewTexts.statusText(cell.status, Appearance.textSurface) : Appearance.secondaryText
        Accessible.ignored: true
    }
    Label {
        text: cell.title
        textFormat: Text.PlainText
        font.pixelSize: 10
        color: Appearance.secondaryText
        Accessible.ignored: true
    }
}

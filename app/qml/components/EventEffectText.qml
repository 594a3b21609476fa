// What an event did to its session; the font comes from where it is placed.
import QtQuick
import Harkwell

Text {
    property string effectText
    property int statusAfter: Sessions.Unknown  // the status colour to use, when coloured
    property bool coloured: false  // false: the secondary style
    text: effectText
    textFormat: Text.PlainText
    color: coloured ? ViewTexts.statusText(statusAfter, Appearance.textSurface) : Appearance.secondaryText
}

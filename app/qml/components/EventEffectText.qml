// What an event did to its session; the font comes from where it is placed.
import QtQuick
import Harkwell

Text {
    property string effectText
    property string statusAfter  // the status colour to use, empty for the secondary style
    text: effectText
    textFormat: Text.PlainText
    color: statusAfter !== "" ? ViewTexts.statusColor(statusAfter, Appearance.dark) : ViewTexts.secondaryColor(Appearance.dark)
}

// What an event did to its session; the font comes from where it is placed.
import QtQuick
import Harkwell 1.0

Text {
    property string effectText
    property string statusAfter  // the status colour to use, empty for the secondary style
    text: effectText
    textFormat: Text.PlainText
    color: statusAfter !== "" ? Views.statusColor(statusAfter, appearance.dark) : Views.secondaryColor(appearance.dark)
}

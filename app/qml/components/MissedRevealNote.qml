// Under a "Reveal in Files" or "Show in Files" button: says that no program
// could open the folder when the latest reveal was this button's `path` and
// nothing showed it, as a missed jump's message stands under its button.
import QtQuick
import QtQuick.Controls
import Harkwell

Label {
    // What the button reveals.
    property string path

    objectName: "missedReveal"
    visible: path !== "" && App.desktop.missedRevealPath === path
    text: App.desktop.missedRevealMessage
    textFormat: Text.PlainText
    wrapMode: Text.WordWrap
    color: Appearance.secondaryText
    font.pixelSize: 11
}

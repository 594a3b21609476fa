// The last test event of an agent: its message under a check mark in the
// completed status's colour or a warning sign in the waiting one's.
import QtQuick
import Harkwell

SymbolLabel {
    property bool succeeded
    property string message

    symbol: succeeded ? "checkmark.circle.fill" : "exclamationmark.triangle.fill"
    text: message
    color: ViewTexts.statusText(succeeded ? Sessions.Completed : Sessions.NeedsAttention, Appearance.textSurface)
    pixelSize: 12
}

// The last test event of an agent: its message under a check mark (green) or
// a warning sign (orange).
import QtQuick
import Harkwell

SymbolLabel {
    property bool succeeded
    property string message

    symbol: succeeded ? "checkmark.circle.fill" : "exclamationmark.triangle.fill"
    text: message
    color: SetupViewTexts.color(succeeded ? "green" : "orange", Appearance.dark)
    pixelSize: 12
}

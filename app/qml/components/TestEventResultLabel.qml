// The last test event of an agent: its message under a check mark (green) or
// a warning sign (orange).
import QtQuick
import Harkwell 1.0

SymbolLabel {
    property bool succeeded
    property string message

    symbol: succeeded ? "checkmark.circle.fill" : "exclamationmark.triangle.fill"
    text: message
    color: SetupViews.color(succeeded ? "green" : "orange", appearance.dark)
    pixelSize: 12
}

// A painted symbol beside a text that wraps: notes, warnings and results.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Harkwell

RowLayout {
    id: symbolLabel
    property string symbol
    property alias text: label.text
    property color color: Appearance.windowText
    property color symbolColor: color
    property int pixelSize: 13
    property int weight: Font.Normal
    property bool wraps: true

    spacing: 6

    Symbol {
        name: symbolLabel.symbol
        color: symbolLabel.symbolColor
        visible: symbolLabel.symbol !== ""
        Layout.preferredWidth: symbolLabel.pixelSize + 3
        Layout.preferredHeight: symbolLabel.pixelSize + 3
        Layout.alignment: Qt.AlignTop
    }
    Label {
        id: label
        textFormat: Text.PlainText
        color: symbolLabel.color
        font.pixelSize: symbolLabel.pixelSize
        font.weight: symbolLabel.weight
        wrapMode: symbolLabel.wraps ? Text.Wrap : Text.NoWrap
        Layout.fillWidth: true
    }
}

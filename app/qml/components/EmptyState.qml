// What an empty list or pane shows instead: a symbol, a title, one sentence
// and, where the screen offers them, buttons (the default children).
import QtQuick
import QtQuick.Controls
import Harkwell

Item {
    id: empty
    property string title
    property string symbol
    property string description
    default property alias actions: buttons.data
    readonly property color secondary: Appearance.secondaryText

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 420)
        spacing: 8
        Symbol {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 34
            height: 34
            name: empty.symbol
            color: empty.secondary
        }
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: empty.title
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font.pixelSize: 17
            font.weight: Font.DemiBold
        }
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: empty.description
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            color: empty.secondary
            font.pixelSize: 13
        }
        Row {
            id: buttons
            anchors.horizontalCenter: parent.horizontalCenter
            topPadding: 4
            spacing: 8
        }
    }
}

// Marks a test session or event. On a selected row it takes the row's
// highlighted-text colour, as every text there does.
import QtQuick
import Harkwell

Rectangle {
    property bool inSelection: false
    readonly property color purple: inSelection ? Appearance.highlightedText : Appearance.dark ? "#bf5af2" : "#af52de"
    implicitWidth: label.implicitWidth + 10
    implicitHeight: label.implicitHeight + 2
    radius: height / 2
    color: inSelection ? Qt.rgba(0, 0, 0, 0.2) : Qt.rgba(purple.r, purple.g, purple.b, 0.15)
    Accessible.role: Accessible.StaticText
    Accessible.name: "Test event, not from a live agent session"

    Text {
        id: label
        anchors.centerIn: parent
        text: "TEST"
        textFormat: Text.PlainText
        color: parent.purple
        font.pixelSize: 10
        font.weight: Font.Bold
        Accessible.ignored: true
    }
}

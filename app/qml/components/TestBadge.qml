// Marks a test session or event. On a selected row it takes the row's
// highlighted-text colour, as every text there does.
import QtQuick
import Harkwell

Rectangle {
    property bool inSelection: false
    readonly property real tintOpacity: ViewTexts.testBadgeTint
    readonly property color hue: ViewTexts.testPurple(Appearance.dark)
    readonly property color purple: inSelection ? Appearance.highlightedText
                                  : ViewTexts.textColor(hue, Appearance.textSurface, tintOpacity)
    implicitWidth: label.implicitWidth + 10
    implicitHeight: label.implicitHeight + 2
    radius: height / 2
    color: inSelection ? Qt.rgba(0, 0, 0, 0.2) : ViewTexts.tint(hue, tintOpacity)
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

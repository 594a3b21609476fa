// A small capsule naming the agent: "Claude" or "Codex", read out in full.
import QtQuick
import Harkwell

Item {
    id: badge
    property string name: ""       // "Claude Code", spoken
    property string shortName: ""  // "Claude", drawn
    property bool dark: Appearance.dark
    // What the badge is drawn on, for its text to read there.
    property color surface: Appearance.textSurface
    // On a selected row: in the row's highlighted-text colour.
    property bool inSelection: false
    readonly property color tint: inSelection ? Appearance.highlightedText : ViewTexts.secondaryText(surface)
    readonly property color outline: inSelection ? Appearance.highlightedText : ViewTexts.secondaryColor(dark)

    implicitWidth: label.implicitWidth + 10
    implicitHeight: label.implicitHeight + 2
    Accessible.role: Accessible.StaticText
    Accessible.name: name

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(badge.outline.r, badge.outline.g, badge.outline.b, badge.outline.a * 0.5)
    }
    Text {
        id: label
        anchors.centerIn: parent
        text: badge.shortName
        textFormat: Text.PlainText
        color: badge.tint
        font.pixelSize: 10
        font.weight: Font.DemiBold
        Accessible.ignored: true
    }
}

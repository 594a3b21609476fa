// A session's status in words and colour: symbol and name on a tinted capsule.
// On a selected row the status colour would not read on the selection, so
// the badge takes the row's highlighted-text colour on a darker capsule.
import QtQuick
import Harkwell

Rectangle {
    id: badge
    property int status: Sessions.Unknown  // a Sessions.Status, as displayed (stale included)
    property bool inSelection: false
    readonly property string name: SessionViewTexts.statusName(status)
    readonly property color tint: inSelection ? Appearance.highlightedText : ViewTexts.statusText(status, Appearance.textSurface)

    implicitWidth: row.implicitWidth + 14
    implicitHeight: row.implicitHeight + 4
    radius: height / 2
    color: inSelection ? Qt.rgba(0, 0, 0, 0.2) : ViewTexts.tint(ViewTexts.statusColor(status, Appearance.dark))
    Accessible.role: Accessible.StaticText
    Accessible.name: "Status: " + name

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        Symbol {
            objectName: "statusSymbol"
            anchors.verticalCenter: parent.verticalCenter
            width: 11
            height: 11
            name: SessionViewTexts.statusSymbol(badge.status)
            color: badge.tint
        }
        Text {
            text: badge.name
            textFormat: Text.PlainText
            color: badge.tint
            font.pixelSize: 11
            font.weight: Font.DemiBold
            Accessible.ignored: true
        }
    }
}

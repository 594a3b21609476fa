// A session's status in words and colour: symbol and name on a tinted capsule.
import QtQuick
import Harkwell 1.0

Rectangle {
    id: badge
    property string status: "unknown"  // the status's raw value, as displayed (stale included)
    readonly property string name: SessionViews.statusName(status)
    readonly property color tint: Views.statusColor(status, appearance.dark)

    implicitWidth: row.implicitWidth + 14
    implicitHeight: row.implicitHeight + 4
    radius: height / 2
    color: Qt.rgba(tint.r, tint.g, tint.b, 0.12)
    Accessible.role: Accessible.StaticText
    Accessible.name: "Status: " + name

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        SetupSymbol {
            anchors.verticalCenter: parent.verticalCenter
            width: 11
            height: 11
            name: SessionViews.statusSymbol(badge.status)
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

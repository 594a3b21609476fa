// One stored event of the activity list: agent, folder, test mark and date,
// the event as a timeline row and, on request, its raw fields.
//
// Placed by bindings rather than by layouts: the row has its whole height as
// soon as the list gives it its width. A layout sets its items' sizes in a
// later pass, so the list first placed the row at its one-line height and
// then saw it grow (a long tool name wrapping); a row at the top edge of the
// list's cache was then dropped and made again without end.
import QtQuick
import Harkwell

Item {
    id: row
    required property string eventID
    required property string providerName
    required property string providerBadgeName
    required property bool isTest
    required property string folderName
    required property string dateTimeText
    required property string timeText
    required property string eventType
    required property var detailText
    required property string categoryLine
    required property string effectText
    required property int effectStatus
    required property bool effectColoured
    required property var diagnosticLines
    property bool showDiagnosticFields: false
    readonly property color secondary: Appearance.secondaryText
    readonly property real spacing: 4

    objectName: "activityRow:" + eventID
    implicitHeight: (row.showDiagnosticFields ? diagnostics.y + diagnostics.height : timeline.y + timeline.height) + spacing

    // Badge, folder and test mark from the leading edge, the date at the
    // trailing one: the folder takes the room between them and elides a
    // long name rather than pushing the date out of the row.
    Item {
        id: header
        y: row.spacing
        width: row.width
        height: Math.max(badge.implicitHeight, folder.implicitHeight, date.implicitHeight,
                         testBadge.visible ? testBadge.implicitHeight : 0)
        readonly property real gap: 6
        readonly property real room: width - badge.width - gap
                                     - (testBadge.visible ? testBadge.width + gap : 0) - 2 * gap - date.width

        ProviderBadge {
            id: badge
            anchors.verticalCenter: parent.verticalCenter
            name: row.providerName
            shortName: row.providerBadgeName
        }
        Text {
            id: folder
            objectName: "activityFolder"
            x: badge.width + header.gap
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(Math.min(40, Math.ceil(implicitWidth)), Math.min(Math.ceil(implicitWidth), header.room))
            text: row.folderName
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Appearance.windowText
            font.pixelSize: 12
            font.weight: Font.Medium
        }
        TestBadge {
            id: testBadge
            x: folder.x + folder.width + header.gap
            anchors.verticalCenter: parent.verticalCenter
            visible: row.isTest
        }
        Text {
            id: date
            objectName: "activityDate"
            x: header.width - width
            anchors.verticalCenter: parent.verticalCenter
            text: row.dateTimeText
            textFormat: Text.PlainText
            color: row.secondary
            font.pixelSize: 11
        }
    }
    TimelineRow {
        id: timeline
        y: header.y + header.height + row.spacing
        width: row.width
        timeText: row.timeText
        eventType: row.eventType
        detailText: row.detailText
        categoryLine: row.categoryLine
        effectText: row.effectText
        effectStatus: row.effectStatus
        effectColoured: row.effectColoured
    }
    // Its lines only while shown: a hidden block of selectable text would
    // still be laid out with every row made and again at every width.
    DiagnosticFields {
        id: diagnostics
        visible: row.showDiagnosticFields
        y: timeline.y + timeline.height + row.spacing
        width: row.width
        lines: row.showDiagnosticFields ? row.diagnosticLines : []
    }
}

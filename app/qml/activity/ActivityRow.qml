// One stored event of the activity list: agent, folder, test mark and date,
// the event as a timeline row and, on request, its raw fields.
import QtQuick
import QtQuick.Layouts
import Harkwell

ColumnLayout {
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

    objectName: "activityRow:" + eventID
    spacing: 4

    Item { implicitHeight: 0 }
    RowLayout {
        Layout.fillWidth: true
        spacing: 6
        ProviderBadge { name: row.providerName; shortName: row.providerBadgeName }
        Text {
            objectName: "activityFolder"
            // Only a filling item gives way to its minimum: a long folder name
            // is elided rather than pushing the date out of the row.
            Layout.fillWidth: true
            Layout.preferredWidth: implicitWidth
            Layout.maximumWidth: Math.ceil(implicitWidth)
            Layout.minimumWidth: Math.min(40, implicitWidth)
            text: row.folderName
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Appearance.windowText
            font.pixelSize: 12
            font.weight: Font.Medium
        }
        TestBadge { visible: row.isTest }
        Item { Layout.fillWidth: true }
        Text {
            objectName: "activityDate"
            text: row.dateTimeText
            textFormat: Text.PlainText
            color: row.secondary
            font.pixelSize: 11
        }
    }
    TimelineRow {
        Layout.fillWidth: true
        timeText: row.timeText
        eventType: row.eventType
        detailText: row.detailText
        categoryLine: row.categoryLine
        effectText: row.effectText
        effectStatus: row.effectStatus
        effectColoured: row.effectColoured
    }
    DiagnosticFields {
        visible: row.showDiagnosticFields
        Layout.fillWidth: true
        lines: row.diagnosticLines
    }
    Item { implicitHeight: 0 }
}

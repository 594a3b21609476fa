// One session in the list: agent, project, test mark and status; then its
// last event, how long ago it was seen and how long it has run.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Harkwell 1.0
import "../components"

ItemDelegate {
    id: row
    required property string storageID
    required property string provider
    required property string projectLabel
    required property string origin
    required property string status
    required property string lastEventType
    required property var cwd
    required property var firstSeenAt
    required property var lastSeenAt

    readonly property color secondary: Views.secondaryColor(appearance.dark)
    readonly property bool selected: storageID === app.selectedSessionID
    readonly property string lastSeen: "last seen " + Views.age(lastSeenAt, app.now)
    readonly property string span: SessionViews.duration(firstSeenAt, lastSeenAt)

    objectName: "sessionRow:" + storageID
    width: ListView.view ? ListView.view.width : implicitWidth
    leftPadding: 14
    rightPadding: 14
    topPadding: 7
    bottomPadding: 7
    highlighted: selected
    Accessible.role: Accessible.ListItem
    Accessible.name: [projectLabel, SessionViews.statusName(status), lastEventType, lastSeen, span].join(", ")
    onClicked: app.selectedSessionID = storageID

    background: Rectangle {
        anchors.fill: parent
        anchors.leftMargin: 6
        anchors.rightMargin: 6
        radius: 6
        color: row.selected ? appearance.highlight
             : row.hovered ? Qt.rgba(appearance.windowText.r, appearance.windowText.g, appearance.windowText.b, 0.06)
             : "transparent"
    }

    contentItem: ColumnLayout {
        spacing: 3
        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            ProviderBadge {
                provider: row.provider
                dark: appearance.dark || row.selected
            }
            Text {
                Layout.preferredWidth: implicitWidth
                Layout.minimumWidth: Math.min(40, implicitWidth)
                text: row.projectLabel
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 13
                font.weight: Font.Medium
                // Secondary when the agent sent no folder at all.
                color: row.selected ? appearance.highlightedText
                     : (row.cwd !== undefined && row.cwd !== null) ? appearance.windowText : row.secondary
            }
            TestBadge { visible: row.origin === "test" }
            Item { Layout.fillWidth: true }
            StatusBadge { status: row.status }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            Repeater {
                model: [row.lastEventType, "\u00B7", row.lastSeen, "\u00B7", row.span]
                delegate: Text {
                    required property string modelData
                    required property int index
                    Layout.preferredWidth: implicitWidth
                    Layout.minimumWidth: index === 0 ? Math.min(40, implicitWidth) : implicitWidth
                    text: modelData
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: 11
                    color: row.selected ? appearance.highlightedText : row.secondary
                }
            }
            Item { Layout.fillWidth: true }
        }
    }
}

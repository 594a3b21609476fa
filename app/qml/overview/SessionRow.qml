// One session in the list: agent, project, test mark and status; then its
// last event, how long ago it was seen and how long it has run. Kept lean
// (anchors, no layouts or controls): a search rebuilds the visible rows on
// every keystroke.
import QtQuick
import Harkwell

Item {
    id: row
    required property string storageID
    required property string providerName
    required property string providerBadgeName
    required property string projectLabel
    required property bool isTest
    required property int displayStatus  // a Sessions.Status
    required property string lastEventType
    required property var cwd
    required property var firstSeenAt
    required property var lastSeenAt

    readonly property color secondary: Appearance.secondaryText
    readonly property bool selected: storageID === App.navigation.selectedSessionID
    readonly property string lastSeen: "last seen " + ViewTexts.age(lastSeenAt, App.now)
    readonly property string span: SessionViewTexts.duration(firstSeenAt, lastSeenAt)

    objectName: "sessionRow:" + storageID
    width: ListView.view ? ListView.view.width : 400
    height: 49
    function spoken(parts) { return parts.join(", ") }

    Accessible.role: Accessible.ListItem
    Accessible.name: spoken([projectLabel, SessionViewTexts.statusName(displayStatus), lastEventType, lastSeen, span])

    Rectangle {
        anchors.fill: parent
        anchors.leftMargin: 6
        anchors.rightMargin: 6
        radius: 6
        // Every text on a selected row is drawn in the highlighted-text
        // colour, which reads at 4.5:1 on this fill.
        color: row.selected ? Appearance.selectionFill
             : hover.hovered ? Appearance.hoverFill
             : "transparent"
        // The arrow keys move on from this row while the list has the focus.
        FocusRing {
            objectName: "sessionFocusRing"
            visible: row.selected && row.ListView.view !== null && row.ListView.view.activeFocus
        }
    }
    HoverHandler { id: hover }
    TapHandler {
        onTapped: {
            App.navigation.selectedSessionID = row.storageID
            // The list takes the keys: the arrows move on from here.
            if (row.ListView.view) row.ListView.view.forceActiveFocus()
        }
    }

    ProviderBadge {
        id: providerBadge
        x: 14
        y: 8
        name: row.providerName
        shortName: row.providerBadgeName
        inSelection: row.selected
    }
    Text {
        id: project
        anchors.left: providerBadge.right
        anchors.leftMargin: 6
        anchors.verticalCenter: providerBadge.verticalCenter
        width: Math.min(implicitWidth, statusBadge.x - x - 6 - (testBadge.visible ? testBadge.width + 6 : 0))
        text: row.projectLabel
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font.pixelSize: 13
        font.weight: Font.Medium
        // Secondary when the agent sent no folder at all.
        color: row.selected ? Appearance.highlightedText
             : (row.cwd !== undefined && row.cwd !== null) ? Appearance.windowText : row.secondary
    }
    TestBadge {
        id: testBadge
        visible: row.isTest
        inSelection: row.selected
        anchors.left: project.right
        anchors.leftMargin: 6
        anchors.verticalCenter: providerBadge.verticalCenter
    }
    StatusBadge {
        id: statusBadge
        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: providerBadge.verticalCenter
        status: row.displayStatus
        inSelection: row.selected
    }
    Text {
        objectName: "sessionRowCaption"
        x: 14
        y: 29
        width: parent.width - 28
        text: row.lastEventType + "  \u00B7  " + row.lastSeen + "  \u00B7  " + row.span
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font.pixelSize: 11
        color: row.selected ? Appearance.highlightedText : row.secondary
    }
}

// Why Harkwell shows a session as it does: the header, the status sentence,
// the facts, and the session's stored events, newest first. From here the
// user copies or reveals the folder, brings the terminal forward or clears
// the session's history.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Harkwell

Item {
    id: view
    objectName: "sessionDetail"
    required property SessionDetail detail

    // A new selection closes a confirmation asked for the previous one and
    // shows the new session from its top.
    Connections {
        target: view.detail
        function onSessionIDChanged() {
            confirmClear.close()
            timeline.pinnedToTop = true
            timeline.toTop()
        }
    }

    ListView {
        id: timeline
        objectName: "sessionTimeline"
        anchors.fill: parent
        clip: true
        spacing: 6
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {
            policy: ScrollBar.AlwaysOn
            onPressedChanged: if (pressed) timeline.pinnedToTop = false
        }

        // The detail stays at its top until the user scrolls. The header (the
        // facts above the events) takes its height from the session's texts
        // after it is made, and the list keeps its offset while the header
        // grows above it: without this the project, status and explanation
        // ended up scrolled out of view.
        property bool pinnedToTop: true
        function toTop() {
            if (pinnedToTop) contentY = originY
        }
        onOriginYChanged: toTop()
        onContentHeightChanged: toTop()
        onMovementStarted: pinnedToTop = false
        // A control inside taking the keyboard focus scrolls the list to it.
        onActiveFocusChanged: if (activeFocus) pinnedToTop = false
        model: EventRows {
            id: events
            sourceModel: App.sessions.selectedEvents
        }

        delegate: TimelineRow {
            x: 16
            width: ListView.view.width - 32
        }

        // The header and the footer read this file's ids. Qt 6.4 cannot make
        // a view's header or footer in a file whose components are bound to
        // their context (pragma ComponentBehavior: Bound), so qmllint is told
        // that these few lookups are meant.
        header: SessionFacts {
            // The header grows and shrinks with the session it shows (another
            // selection, a longer sentence); a view showing its top keeps
            // showing it, whenever the list laid itself out.
            property real shownHeight: 0
            // qmllint disable unqualified
            width: timeline.width - 32
            x: 16
            detail: view.detail
            eventCount: timeline.count
            onHeightChanged: {
                if (timeline.contentY <= -shownHeight + 0.5) timeline.contentY = -height
                shownHeight = height
            }
            // qmllint enable unqualified
        }

        footer: ColumnLayout {
            width: timeline.width - 32 // qmllint disable unqualified
            x: 16
            spacing: 12
            Item { implicitHeight: 4 }
            // No control that deletes history while a demo runs.
            Divider {
                visible: !App.sessions.demoActive
                Layout.fillWidth: true
            }
            DestructiveButton {
                objectName: "clearSessionHistory"
                visible: !App.sessions.demoActive
                text: "Clear Session History\u2026"
                onClicked: confirmClear.open() // qmllint disable unqualified
            }
            Item { implicitHeight: 4 }
        }
    }

    ConfirmationDialog {
        id: confirmClear
        objectName: "confirmClearSession"
        title: "Clear history for this session?"
        message: "This deletes Harkwell's stored events for this session. It does not affect the coding agent."
        actionText: "Clear History"
        onConfirmed: view.detail.clearHistory()
    }
}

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
    required property var detail  // a SessionDetail
    readonly property color secondary: ViewTexts.secondaryColor(Appearance.dark)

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
        model: EventRows {
            id: events
            sourceModel: App.selectedSessionEvents
        }

        delegate: TimelineRow {
            x: 16
            width: ListView.view.width - 32
        }

        // The header and the footer read this file's ids. Qt 6.4 cannot make
        // a view's header or footer in a file whose components are bound to
        // their context (pragma ComponentBehavior: Bound), so qmllint is told
        // here that these lookups are meant.
        // qmllint disable unqualified
        header: ColumnLayout {
            width: timeline.width - 32
            x: 16
            spacing: 16

            // The header grows and shrinks with the session it shows (another
            // selection, a longer sentence); a view showing its top keeps
            // showing it, whenever the list laid itself out.
            property real shownHeight: 0
            onHeightChanged: {
                if (timeline.contentY <= -shownHeight + 0.5) timeline.contentY = -height
                shownHeight = height
            }

            Item { implicitHeight: 0 }  // the 16-point top margin comes from the spacing

            // Header: project and agent, status badge at the trailing edge.
            RowLayout {
                Layout.fillWidth: true
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        objectName: "detailProject"
                        Layout.fillWidth: true
                        text: view.detail.projectLabel
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: 17
                        font.weight: Font.DemiBold
                    }
                    Row {
                        spacing: 6
                        Label {
                            text: view.detail.providerName
                            textFormat: Text.PlainText
                            color: view.secondary
                            font.pixelSize: 13
                        }
                        TestBadge {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: view.detail.isTest
                        }
                    }
                }
                StatusBadge {
                    objectName: "detailStatus"
                    Layout.alignment: Qt.AlignTop
                    status: view.detail.status
                }
            }

            Label {
                objectName: "detailExplanation"
                Layout.fillWidth: true
                text: view.detail.explanation
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                font.pixelSize: 13
            }

            GridLayout {
                objectName: "detailFacts"
                Layout.fillWidth: true
                columns: 2
                columnSpacing: 12
                rowSpacing: 6

                FactTitle { text: "Session ID" }
                SelectableLabel {
                    wrapMode: TextEdit.WrapAnywhere
                    objectName: "factSessionID"
                    Layout.fillWidth: true
                    text: view.detail.sessionIdentifier
                }

                FactTitle { text: "Project" }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 4
                    Label {
                        visible: !view.detail.hasCwd
                        Layout.fillWidth: true
                        text: "Project unavailable (the provider did not send a working directory)"
                        textFormat: Text.PlainText
                        wrapMode: Text.WordWrap
                        color: view.secondary
                        font.pixelSize: 13
                    }
                    // The path, selectable while it fits in three lines; a
                    // longer one is cut at the end of the third.
                    Item {
                        objectName: "factPath"
                        visible: view.detail.hasCwd
                        Layout.fillWidth: true
                        implicitHeight: shortPath.implicitHeight
                        SelectableLabel {
                            id: fullPath
                            width: parent.width
                            visible: !shortPath.truncated
                            wrapMode: TextEdit.WrapAnywhere
                            text: view.detail.cwd
                        }
                        Label {
                            id: shortPath
                            width: parent.width
                            visible: truncated
                            text: view.detail.cwd
                            textFormat: Text.PlainText
                            wrapMode: Text.WrapAnywhere
                            maximumLineCount: 3
                            elide: Text.ElideRight
                            color: fullPath.color
                            font: fullPath.font
                        }
                    }
                    // Side by side, or under each other in a narrow pane.
                    Item {
                        visible: view.detail.hasCwd
                        Layout.fillWidth: true
                        implicitHeight: pathButtons.height
                        Grid {
                            id: pathButtons
                            columns: parent.width >= copyPath.implicitWidth + reveal.implicitWidth + spacing ? 2 : 1
                            spacing: 6
                            SmallButton {
                                id: copyPath
                                objectName: "copyPathButton"
                                text: "Copy Path"
                                onClicked: view.detail.copyPath()
                            }
                            SmallButton {
                                id: reveal
                                objectName: "revealButton"
                                text: "Reveal in Files"
                                enabled: view.detail.pathExists
                                onClicked: view.detail.reveal()
                            }
                        }
                    }
                }

                FactTitle { text: "Terminal" }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 4
                    SelectableLabel {
                        wrapMode: TextEdit.WrapAnywhere
                        visible: view.detail.hasTty
                        text: view.detail.tty
                    }
                    Label {
                        visible: !view.detail.hasTty
                        Layout.fillWidth: true
                        text: "Not reported (the agent may run in an editor, or the event came from an older helper)"
                        textFormat: Text.PlainText
                        wrapMode: Text.WordWrap
                        color: view.secondary
                        font.pixelSize: 13
                    }
                    SmallButton {
                        objectName: "showInTerminal"
                        text: "Show in Terminal"
                        enabled: view.detail.hasTty
                        ToolTip.visible: hovered
                        ToolTip.delay: 800
                        ToolTip.text: "Brings this session's terminal tab or app forward"
                        onClicked: view.detail.showInTerminal()
                    }
                    Label {
                        objectName: "jumpMessage"
                        visible: view.detail.jumpMessage !== ""
                        Layout.fillWidth: true
                        text: view.detail.jumpMessage
                        textFormat: Text.PlainText
                        wrapMode: Text.WordWrap
                        color: view.secondary
                        font.pixelSize: 11
                    }
                }

                FactTitle { text: "First seen" }
                FactValue { text: view.detail.firstSeen }
                FactTitle { text: "Last seen" }
                FactValue { text: view.detail.lastSeen }
                FactTitle { text: "Observed span" }
                FactValue { text: view.detail.span }
                FactTitle { text: "Last event" }
                FactValue { text: view.detail.lastEvent }
                FactTitle { text: "Session" }
                FactValue { text: view.detail.sessionState }
                FactTitle { text: "Prompts observed" }
                FactValue { text: view.detail.prompts }
                FactTitle { text: "Events observed" }
                FactValue { text: view.detail.events }
            }

            Label {
                Layout.fillWidth: true
                text: "Harkwell only observes. Respond to the agent in its own terminal or editor."
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                color: view.secondary
                font.pixelSize: 11
            }
            Divider { Layout.fillWidth: true }
            Label {
                text: "Event Timeline"
                textFormat: Text.PlainText
                font.pixelSize: 13
                font.weight: Font.DemiBold
            }
            Label {
                visible: timeline.count === 0
                text: "No stored events for this session."
                textFormat: Text.PlainText
                color: view.secondary
                font.pixelSize: 13
            }
            Item { implicitHeight: 0 }
        }

        footer: ColumnLayout {
            width: timeline.width - 32
            x: 16
            spacing: 12
            Item { implicitHeight: 4 }
            // No control that deletes history while a demo runs.
            Divider {
                visible: !App.demoActive
                Layout.fillWidth: true
            }
            DestructiveButton {
                objectName: "clearSessionHistory"
                visible: !App.demoActive
                text: "Clear Session History\u2026"
                onClicked: confirmClear.open()
            }
            Item { implicitHeight: 4 }
        }
        // qmllint enable unqualified
    }

    ConfirmationDialog {
        id: confirmClear
        objectName: "confirmClearSession"
        title: "Clear history for this session?"
        message: "This deletes Harkwell's stored events for this session. It does not affect the coding agent."
        actionText: "Clear History"
        onConfirmed: view.detail.clearHistory()
    }

    component FactTitle: Label {
        Layout.alignment: Qt.AlignRight | Qt.AlignTop
        textFormat: Text.PlainText
        color: ViewTexts.secondaryColor(Appearance.dark)
        font.pixelSize: 13
    }
    component FactValue: Label {
        Layout.fillWidth: true
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        font.pixelSize: 13
    }
    component SmallButton: Button {
        font.pixelSize: 11
        topPadding: 3
        bottomPadding: 3
        leftPadding: 8
        rightPadding: 8
    }
}

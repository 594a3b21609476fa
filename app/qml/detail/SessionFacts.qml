// The head of a session's detail: project and agent, the status sentence
// and the facts, above the session's events (the detail's list shows it as
// its header).
//
// An agent names its folders, tools, events and end reasons as it likes, in
// single words of 60 characters and more: each text quoting one wraps, and
// breaks such a word where it has no room rather than running out of the
// pane under the scroll bar.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Harkwell

ColumnLayout {
    id: facts
    required property SessionDetail detail
    // How many events the list below shows.
    property int eventCount: 0
    readonly property color secondary: Appearance.secondaryText

    spacing: 16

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
                text: facts.detail.projectLabel
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 17
                font.weight: Font.DemiBold
            }
            Row {
                spacing: 6
                Label {
                    text: facts.detail.providerName
                    textFormat: Text.PlainText
                    color: facts.secondary
                    font.pixelSize: 13
                }
                TestBadge {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: facts.detail.isTest
                }
            }
        }
        StatusBadge {
            objectName: "detailStatus"
            Layout.alignment: Qt.AlignTop
            status: facts.detail.status
        }
    }

    Label {
        objectName: "detailExplanation"
        Layout.fillWidth: true
        text: facts.detail.explanation
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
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
            text: facts.detail.sessionIdentifier
        }

        FactTitle { text: "Project" }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            Label {
                visible: !facts.detail.hasCwd
                Layout.fillWidth: true
                text: "Project unavailable (the provider did not send a working directory)"
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                color: facts.secondary
                font.pixelSize: 13
            }
            // The path, selectable while it fits in three lines; a
            // longer one is cut at the end of the third.
            Item {
                objectName: "factPath"
                visible: facts.detail.hasCwd
                Layout.fillWidth: true
                implicitHeight: shortPath.implicitHeight
                SelectableLabel {
                    id: fullPath
                    width: parent.width
                    visible: !shortPath.truncated
                    wrapMode: TextEdit.WrapAnywhere
                    text: facts.detail.cwd
                }
                Label {
                    id: shortPath
                    width: parent.width
                    visible: truncated
                    text: facts.detail.cwd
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
                visible: facts.detail.hasCwd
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
                        onClicked: facts.detail.copyPath()
                    }
                    SmallButton {
                        id: reveal
                        objectName: "revealButton"
                        text: "Reveal in Files"
                        enabled: facts.detail.pathExists
                        onClicked: facts.detail.reveal()
                    }
                }
            }
            MissedRevealNote {
                // The folder as revealed, not as shown.
                path: facts.detail.path
                Layout.fillWidth: true
            }
        }

        FactTitle { text: "Terminal" }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            SelectableLabel {
                wrapMode: TextEdit.WrapAnywhere
                visible: facts.detail.hasTty
                text: facts.detail.tty
            }
            Label {
                visible: !facts.detail.hasTty
                Layout.fillWidth: true
                text: "Not reported (the agent may run in an editor, or the event came from an older helper)"
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                color: facts.secondary
                font.pixelSize: 13
            }
            SmallButton {
                objectName: "showInTerminal"
                text: "Show in Terminal"
                enabled: facts.detail.hasTty
                ToolTip.visible: hovered
                ToolTip.delay: 800
                ToolTip.text: "Brings this session's terminal tab or app forward"
                onClicked: facts.detail.showInTerminal()
            }
            Label {
                objectName: "jumpMessage"
                visible: facts.detail.jumpMessage !== ""
                Layout.fillWidth: true
                text: facts.detail.jumpMessage
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: facts.secondary
                font.pixelSize: 11
            }
        }

        FactTitle { text: "First seen" }
        FactValue { text: facts.detail.firstSeen }
        FactTitle { text: "Last seen" }
        FactValue { text: facts.detail.lastSeen }
        FactTitle { text: "Observed span" }
        FactValue { text: facts.detail.span }
        FactTitle { text: "Last event" }
        FactValue { objectName: "factLastEvent"; text: facts.detail.lastEvent }
        FactTitle { text: "Session" }
        FactValue { objectName: "factSessionState"; text: facts.detail.sessionState }
        FactTitle { text: "Prompts observed" }
        FactValue { text: facts.detail.prompts }
        FactTitle { text: "Events observed" }
        FactValue { text: facts.detail.events }
    }

    Label {
        Layout.fillWidth: true
        text: "Harkwell only observes. Respond to the agent in its own terminal or editor."
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        color: facts.secondary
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
        visible: facts.eventCount === 0
        text: "No stored events for this session."
        textFormat: Text.PlainText
        color: facts.secondary
        font.pixelSize: 13
    }
    Item { implicitHeight: 0 }

    component FactTitle: Label {
        Layout.alignment: Qt.AlignRight | Qt.AlignTop
        textFormat: Text.PlainText
        color: Appearance.secondaryText
        font.pixelSize: 13
    }
    component FactValue: Label {
        Layout.fillWidth: true
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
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

// The "Sessions" section: banners, the error strip, the four counts, the
// filters, and the session list beside the selected session's detail.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Harkwell

Pane {
    id: overview
    objectName: "overviewView"
    padding: 0

    OverviewState {
        id: overviewState
        model: App
    }
    SessionDetail {
        id: selection
        model: App
        sessionID: App.navigation.selectedSessionID
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ScreenTitleBar {
            Layout.fillWidth: true
            title: "Sessions"
            subtitle: overviewState.subtitle
            TextField {
                objectName: "sessionSearch"
                Layout.preferredWidth: 240
                placeholderText: "Project, path or session ID"
                text: App.sessions.searchText
                font.pixelSize: 12
                selectByMouse: true
                onTextEdited: App.sessions.searchText = text
            }
        }

        DemoBanner { Layout.fillWidth: true }
        NotificationPermissionBanner {
            Layout.fillWidth: true
            visible: !App.sessions.demoActive && (asking || denied)
        }

        Rectangle {
            id: errorStrip
            objectName: "errorStrip"
            Layout.fillWidth: true
            visible: overviewState.errorText !== ""
            implicitHeight: visible ? errorRow.implicitHeight + 16 : 0
            readonly property color red: ViewTexts.statusText(Sessions.Failed, Appearance.textSurface)
            color: ViewTexts.tint(ViewTexts.statusColor(Sessions.Failed, Appearance.dark), 0.08)
            Row {
                id: errorRow
                x: 8
                y: 8
                width: parent.width - 16
                spacing: 6
                Symbol {
                    width: 14
                    height: 14
                    anchors.verticalCenter: parent.verticalCenter
                    name: "exclamationmark.triangle.fill"
                    color: errorStrip.red
                }
                // An error can quote a path: a word that has no room is broken.
                Label {
                    width: parent.width - 20
                    text: overviewState.errorText
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: errorStrip.red
                    font.pixelSize: 12
                }
            }
        }

        SummaryHeader { Layout.fillWidth: true }
        FilterBar { Layout.fillWidth: true }
        Divider { Layout.fillWidth: true }

        ResizableSplit {
            objectName: "sessionSplit"
            Layout.fillWidth: true
            Layout.fillHeight: true
            key: "sessionListWidth"
            defaultWidth: 420
            leadingMinimum: 340
            trailingMinimum: 360
            leading: SessionListView { listState: overviewState }
            trailing: Item {
                SessionDetailView {
                    anchors.fill: parent
                    visible: selection.found
                    detail: selection
                }
                EmptyState {
                    objectName: "noSessionSelected"
                    anchors.fill: parent
                    visible: !selection.found
                    title: "No Session Selected"
                    symbol: "sidebar.right"
                    description: "Select a session to see why Harkwell shows its status."
                }
            }
        }
    }
}

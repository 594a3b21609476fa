// The status board of the tray item: counts, the sessions that wait longest,
// the next waiting agent, pausing notifications, opening or quitting Harkwell.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Harkwell

Pane {
    id: view
    objectName: "menuBarView"
    width: 320
    padding: 12

    // The line naming a silent agent; empty while none is silent.
    property string silentProviderLine
    // After an action that leaves the panel (opening the window, quitting).
    signal actionTaken()

    readonly property color secondary: Appearance.secondaryText
    readonly property int waitingCount: App.sessions.needsAttentionCount
    readonly property int workingCount: App.sessions.workingCount

    ColumnLayout {
        width: parent.width
        spacing: 10

        BrandLockup {
            markSize: 22
        }

        RowLayout {
            visible: App.sessions.demoActive
            Layout.fillWidth: true
            Symbol {
                name: "eye"
                color: view.secondary
                Layout.preferredWidth: 14
                Layout.preferredHeight: 10
            }
            Label {
                text: "Showing demo data"
                textFormat: Text.PlainText
                color: view.secondary
                font.pixelSize: 10
            }
            Item { Layout.fillWidth: true }
            Button {
                text: "Exit Demo"
                font.pixelSize: 11
                onClicked: App.exitDemo()
            }
        }

        RowLayout {
            spacing: 14
            // The summary's counts, smaller for the panel.
            component Figure: CountView { valueSize: 15; titleSize: 10; spacing: 0 }
            Figure { title: "Needs Attention"; value: view.waitingCount; status: Sessions.NeedsAttention }
            Figure { title: "Working"; value: view.workingCount; status: Sessions.Working }
            Figure { title: "Completed Today"; value: App.sessions.completedToday; status: Sessions.Completed }
        }

        Divider { Layout.fillWidth: true }

        Label {
            visible: attention.count === 0
            text: "No session needs attention."
            textFormat: Text.PlainText
            color: view.secondary
        }

        // The rows come and go while the panel is hidden; a Column owns
        // them (a hidden window never polishes, so a layout would keep
        // laying out rows that are gone).
        Column {
            Layout.fillWidth: true
            Repeater {
                model: FirstRows {
                    id: attention
                    sourceModel: App.sessions.attention
                    limit: 3
                }
                delegate: ItemDelegate {
                    id: row
                    required property string storageID
                    required property string providerName
                    required property string providerBadgeName
                    required property string projectLabel
                    required property var statusSince
                    width: parent.width
                    padding: 4
                    contentItem: RowLayout {
                        spacing: 6
                        ProviderBadge { name: row.providerName; shortName: row.providerBadgeName }
                        Label {
                            text: row.projectLabel
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            Layout.fillWidth: true
                        }
                        Label {
                            text: ViewTexts.age(row.statusSince, App.now)
                            textFormat: Text.PlainText
                            color: view.secondary
                            font.pixelSize: 10
                        }
                    }
                    onClicked: {
                        App.openMainWindow()
                        App.navigation.reveal(row.storageID)
                        view.actionTaken()
                    }
                }
            }
        }

        Button {
            visible: attention.count > 0
            Layout.fillWidth: true
            font.pixelSize: 11
            contentItem: RowLayout {
                Label {
                    text: "Go to Next Waiting Agent"
                    textFormat: Text.PlainText
                }
                Item { Layout.fillWidth: true }
                Label {
                    visible: App.settings.nextWaitingHotKey !== Settings.Off
                    text: App.navigation.nextWaitingHotKeyLabel
                    textFormat: Text.PlainText
                    // On the button's face, lighter than the panel in the dark.
                    color: ViewTexts.secondaryText(Appearance.buttonFace)
                }
            }
            // (Qt 6.4's qmllint takes Qt.callLater for a property.)
            onClicked: Qt.callLater(App.navigation.goToNextWaitingAgentNow) // qmllint disable type
        }

        Label {
            readonly property string line: view.silentProviderLine
            visible: line !== ""
            text: line
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            color: view.secondary
            font.pixelSize: 10
            Layout.fillWidth: true
        }

        Label {
            readonly property string line: ViewTexts.notificationsOffLine(App.notifications.authorization)
            visible: line !== ""
            text: line
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            color: view.secondary
            font.pixelSize: 10
            Layout.fillWidth: true
        }

        Divider { Layout.fillWidth: true }

        AppSwitch {
            text: "Pause notifications"
            checked: App.settings.notificationsPaused
            onToggled: App.settings.notificationsPaused = checked
        }

        RowLayout {
            Layout.fillWidth: true
            Button {
                text: "Open Harkwell"
                onClicked: {
                    App.openMainWindow()
                    view.actionTaken()
                }
            }
            Item { Layout.fillWidth: true }
            Button {
                text: "Quit Harkwell"
                onClicked: Qt.quit()
            }
        }
    }
}

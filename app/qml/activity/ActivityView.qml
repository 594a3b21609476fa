// The "Activity" section: the newest stored events of every session, newest
// first, narrowed to one agent on request, with their raw fields for
// diagnosis and the one control that clears the whole history.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Harkwell

Pane {
    id: activity
    objectName: "activityView"
    padding: 0

    // The screen's own state; it ends when the user leaves the section: the
    // list's rows with the agent picked for them, and the fields' switch.
    readonly property EventRows rows: EventRows { sourceModel: App.sessions.activity }
    property bool showDiagnosticFields: false

    readonly property int countShown: App.sessions.demoActive ? App.sessions.activity.count : App.sessions.storedEventCount

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ScreenTitleBar {
            Layout.fillWidth: true
            title: "Activity"
            subtitle: SessionViewTexts.activitySubtitle(activity.countShown, App.sessions.demoActive)
            DestructiveButton {
                objectName: "clearAllHistory"
                visible: !App.sessions.demoActive
                enabled: App.sessions.storedEventCount > 0
                text: "Clear History\u2026"
                icon.width: 0
                font.pixelSize: 12
                ToolTip.visible: hovered
                ToolTip.delay: 800
                ToolTip.text: "Delete every stored event and session snapshot"
                leftPadding: 28
                onClicked: confirmClear.open()
                Symbol {
                    x: 9
                    anchors.verticalCenter: parent.verticalCenter
                    width: 13
                    height: 13
                    name: "trash"
                    color: parent.enabled ? parent.red : Appearance.disabledText
                }
            }
        }

        DemoBanner { Layout.fillWidth: true }

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 12
            spacing: 12
            RowLayout {
                spacing: 6
                Label {
                    text: "Provider"
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                }
                SettingPicker {
                    objectName: "activityProvider"
                    Layout.maximumWidth: 200
                    Layout.preferredWidth: 160
                    font.pixelSize: 12
                    choices: activity.rows.providerChoices
                }
            }
            AppCheckBox {
                objectName: "showDiagnosticFields"
                text: "Show diagnostic fields"
                font.pixelSize: 12
                checked: activity.showDiagnosticFields
                onToggled: activity.showDiagnosticFields = checked
            }
            Item { Layout.fillWidth: true }
        }

        Divider { Layout.fillWidth: true }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ListView {
                id: list
                objectName: "activityList"
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                anchors.topMargin: 6
                visible: count > 0
                clip: true
                spacing: 4
                boundsBehavior: Flickable.StopAtBounds
                // In the list's right margin, beside the rows rather than over
                // their dates and effects.
                ScrollBar.vertical: ScrollBar {
                    parent: list.parent
                    anchors.top: list.top
                    anchors.bottom: list.bottom
                    anchors.left: list.right
                }
                model: activity.rows
                delegate: ActivityRow {
                    width: list.width
                    showDiagnosticFields: activity.showDiagnosticFields
                }
            }

            EmptyState {
                objectName: "activityEmpty"
                anchors.fill: parent
                visible: list.count === 0
                title: "No Events"
                symbol: "list.bullet.rectangle"
                description: "Events appear here as supported agents report them."
            }
        }
    }

    ConfirmationDialog {
        id: confirmClear
        objectName: "confirmClearAll"
        title: "Clear all Harkwell history?"
        message: "Deletes every stored event and session snapshot. Coding agents and their configuration are not affected."
        actionText: "Clear All History"
        onConfirmed: App.sessions.clearAllHistory()
    }
}

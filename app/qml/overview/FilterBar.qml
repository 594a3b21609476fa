// The list's status segments, provider menu and test-session switch, bound
// straight to the model's filters.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Harkwell

Item {
    implicitHeight: bar.implicitHeight + 8

    Flow {
        id: bar
        objectName: "filterBar"
        x: 16
        width: parent.width - 32
        spacing: 10

        SegmentedPicker {
            objectName: "statusFilter"
            compact: true
            value: App.sessions.statusFilter
            options: [
                { value: Sessions.ShowAll, name: "all", label: "All" },
                { value: Sessions.ShowNeedsAttention, name: "needsAttention", label: "Needs Attention" },
                { value: Sessions.ShowWorking, name: "working", label: "Working" },
                { value: Sessions.ShowCompleted, name: "completed", label: "Completed" },
                { value: Sessions.ShowProblems, name: "problems", label: "Failed / Stale" }
            ]
            onPicked: (value) => App.sessions.statusFilter = value
        }
        RowLayout {
            spacing: 6
            Label {
                text: "Provider"
                textFormat: Text.PlainText
                font.pixelSize: 12
            }
            SettingPicker {
                objectName: "providerFilter"
                Layout.maximumWidth: 180
                Layout.preferredWidth: 124
                font.pixelSize: 12
                choices: App.sessions.providerChoices
            }
        }
        AppCheckBox {
            objectName: "showTestSessions"
            text: "Show test sessions"
            font.pixelSize: 12
            checked: App.sessions.showTestSessions
            onToggled: App.sessions.showTestSessions = checked
        }
    }
}

// The main window's content: the sidebar of sections and the screen of the
// model's section (each in app/qml/<screen>/). The screen is made afresh
// whenever the section changes, so a screen's own state ends when the user
// leaves it.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Harkwell

Pane {
    id: root
    objectName: "rootView"
    padding: 0

    readonly property string screenFile: {
        switch (App.navigation.section) {
        case Navigation.Welcome: return "../welcome/WelcomeView.qml"
        case Navigation.Overview: return "../overview/OverviewView.qml"
        case Navigation.Activity: return "../activity/ActivityView.qml"
        case Navigation.Integrations: return "../integrations/IntegrationsView.qml"
        case Navigation.Notifications: return "../settings/NotificationSettingsView.qml"
        case Navigation.Settings: return "../settings/SettingsView.qml"
        case Navigation.Diagnostics: return "../diagnostics/DiagnosticsView.qml"
        }
        return ""
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Sidebar {
            Layout.fillHeight: true
            Layout.minimumWidth: 190
            Layout.preferredWidth: 210
        }
        Divider {
            Layout.fillHeight: true
            implicitWidth: 1
            width: 1
        }
        Item {
            objectName: "detailColumn"
            Layout.fillWidth: true
            Layout.fillHeight: true

            // Only the source follows the section. An `active` bound to the
            // Loader's own source looped: turning active makes the Loader
            // announce its source again while that binding is still writing.
            Loader {
                objectName: "screenLoader"
                anchors.fill: parent
                source: root.screenFile
            }
        }
    }
}

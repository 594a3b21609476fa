// The main window's content: the screen of the model's section. Each screen
// lives in app/qml/<screen>/ and is named in `screens` once it exists; a
// section without one shows its title. The screen is made afresh whenever the
// section changes, so a screen's own state ends when the user leaves it.
import QtQuick
import QtQuick.Controls

Pane {
    id: root
    objectName: "rootView"
    padding: 0

    readonly property var screens: ({
        "welcome": "",
        "overview": "",
        "activity": "",
        "integrations": "",
        "notifications": "",
        "settings": "",
        "diagnostics": ""
    })
    readonly property var titles: ({
        "welcome": "Welcome",
        "overview": "Sessions",
        "activity": "Activity",
        "integrations": "Integrations",
        "notifications": "Notifications",
        "settings": "Settings & Privacy",
        "diagnostics": "Diagnostics"
    })

    Loader {
        id: screen
        anchors.fill: parent
        source: root.screens[app.section] || ""
        active: source != ""
    }

    PlaceholderScreen {
        anchors.fill: parent
        visible: !screen.active
        title: root.titles[app.section] || ""
    }
}

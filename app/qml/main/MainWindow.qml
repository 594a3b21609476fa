// The main window "main". Closing it only hides it: the app keeps running in
// the tray, and the tray, the Island, notifications and a second launch open
// it again.
import QtQuick
import QtQuick.Controls
import Harkwell

AppWindow {
    id: window
    objectName: "main"
    title: "Harkwell"
    // The sizes are the content's: the in-window menu bar comes on top.
    readonly property real menuBarHeight: menuBar ? menuBar.implicitHeight : 0
    width: 1040
    height: 660 + menuBarHeight
    minimumWidth: 860
    minimumHeight: 540 + menuBarHeight
    visible: false

    menuBar: MenuBar {
        objectName: "menuBar"
        Menu {
            title: "Harkwell"
            MenuItem {
                text: "About Harkwell"
                onTriggered: about.open()
            }
            AppMenuCommands {}
            MenuSeparator {}
            MenuItem {
                text: "Quit Harkwell"
                onTriggered: Qt.quit()
            }
        }
        Menu {
            title: "Help"
            WelcomeCommand {}
        }
    }

    Shortcut {
        // Qt 6.4's qmllint does not know the standard keys.
        sequence: StandardKey.Quit // qmllint disable unqualified
        context: Qt.ApplicationShortcut
        onActivated: Qt.quit()
    }

    RootView {
        anchors.fill: parent
    }

    AboutDialog {
        id: about
        anchors.centerIn: parent
    }

    // The set-up review, over whichever screen is shown, while the model holds one.
    SetupReviewSheet {}

    // Closing the window ends a running demo.
    onClosing: App.exitDemo()
}

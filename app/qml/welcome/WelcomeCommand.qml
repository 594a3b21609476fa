// The Help menu's "Welcome to Harkwell": back to the welcome screen, in the
// main window, opened or brought forward.
import QtQuick
import QtQuick.Controls
import Harkwell

MenuItem {
    text: "Welcome to Harkwell"
    onTriggered: {
        App.navigation.section = Navigation.Welcome
        App.openMainWindow()
    }
}

// The Help menu's "Welcome to Harkwell": back to the welcome screen, in the
// main window, opened or brought forward.
import QtQuick
import QtQuick.Controls

MenuItem {
    text: "Welcome to Harkwell"
    onTriggered: {
        app.section = "welcome"
        app.openMainWindow()
    }
}

// "Check for Updates…" right after the About item. Disabled whenever no
// check can start.
import QtQuick
import QtQuick.Controls
import Harkwell

MenuItem {
    text: "Check for Updates\u2026"
    enabled: App.updater.canCheckForUpdates
    onTriggered: App.updater.checkForUpdates()
}

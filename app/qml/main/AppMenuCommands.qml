// "Check for Updates…" right after the About item. Disabled whenever no
// check can start.
import QtQuick
import QtQuick.Controls

MenuItem {
    text: "Check for Updates\u2026"
    enabled: app.updater.canCheckForUpdates
    onTriggered: app.updater.checkForUpdates()
}

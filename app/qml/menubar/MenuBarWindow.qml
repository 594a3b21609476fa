// The tray item's panel: a frameless window next to the icon that closes when
// it loses the focus or on Escape.
import QtQuick
import QtQuick.Window
import Harkwell

AppWindow {
    id: panel
    objectName: "menuBarPanel"
    title: "Harkwell Menu"
    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    width: view.width
    height: view.implicitHeight
    visible: false

    // Closing on focus loss only after the panel once had the focus, so a
    // window manager that activates it late does not close it at once.
    property bool hadFocus: false
    onActiveChanged: {
        if (active) hadFocus = true
        else if (hadFocus && visible) close()
    }
    onVisibleChanged: if (!visible) hadFocus = false

    MenuBarView {
        id: view
        silentProviderLine: App.integrations.silentProviderLine
        onActionTaken: panel.close()
    }

    Shortcut {
        sequence: "Escape"
        onActivated: panel.close()
    }
}

// The Island's window: frameless, above other windows, on every desktop, and
// never given the keyboard focus. The controller sets its frame; whatever the
// Island does not cover stays transparent.
import QtQuick
import QtQuick.Window

Window {
    id: window
    objectName: "islandPanel"
    title: "Harkwell Island"
    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint | Qt.WindowDoesNotAcceptFocus
    color: "transparent"
    visible: false

    // Set by the controller before each rebuild.
    property QtObject presenter: null

    // A fresh view: no hover, no flash.
    function rebuildView() {
        loader.active = false
        loader.active = true
    }

    Loader {
        id: loader
        anchors.fill: parent
        active: false
        sourceComponent: IslandView {
            presenter: window.presenter
        }
    }
}

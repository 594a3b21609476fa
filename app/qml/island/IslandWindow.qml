// The Island's window: frameless, above other windows, on every desktop, and
// never given the keyboard focus. The controller sets its frame; whatever the
// Island does not cover stays transparent.
import QtQuick
import QtQuick.Window
import Harkwell

Window {
    id: window
    objectName: "islandPanel"
    title: "Harkwell Island"
    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint | Qt.WindowDoesNotAcceptFocus
    color: "transparent"
    visible: false

    property IslandPresenter presenter: null

    // A fresh view for a new presenter: no hover, no flash. The old view goes
    // first, so it never reports to the new presenter.
    function rebuildView(next) {
        loader.active = false
        presenter = next
        loader.active = true
    }

    Loader {
        id: loader
        anchors.fill: parent
        active: false
        // Qt 6.4 cannot load a component bound to this file's context
        // (pragma ComponentBehavior: Bound), so qmllint is told that this
        // lookup of the window's id is meant.
        sourceComponent: IslandView {
            presenter: window.presenter // qmllint disable unqualified
        }
    }
}

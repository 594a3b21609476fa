// The sessions that pass the filters and the search, most urgent first; or,
// when none does, why not and what to do next.
import QtQuick
import QtQuick.Controls
import Harkwell

Item {
    id: pane
    objectName: "sessionList"
    required property var listState   // the overview's OverviewState

    ListView {
        id: list
        objectName: "sessionListView"
        anchors.fill: parent
        anchors.topMargin: 6
        visible: count > 0
        clip: true
        model: App.sessions.visible
        spacing: 2
        boundsBehavior: Flickable.StopAtBounds
        // Rows are kept and refilled when the list changes (each keystroke of
        // a search replaces it), rather than built again.
        reuseItems: true
        ScrollBar.vertical: ScrollBar {}
        delegate: SessionRow {}
        // Tab reaches the list, and the arrow keys move the selection through the rows.
        activeFocusOnTab: true
        Keys.onUpPressed: App.navigation.selectedSessionID = SessionViewTexts.adjacentSession(App.sessions.visible, App.navigation.selectedSessionID, -1)
        Keys.onDownPressed: App.navigation.selectedSessionID = SessionViewTexts.adjacentSession(App.sessions.visible, App.navigation.selectedSessionID, 1)
    }

    EmptyState {
        objectName: "sessionListEmpty"
        anchors.fill: parent
        visible: list.count === 0
        title: pane.listState.emptyTitle
        symbol: pane.listState.emptySymbol
        description: pane.listState.emptyDescription

        Button {
            visible: pane.listState.emptyOffersActions
            text: "Open Integrations"
            onClicked: App.navigation.section = Navigation.Integrations
        }
        Button {
            visible: pane.listState.emptyOffersActions
            text: "Explore Demo Data"
            onClicked: App.exploreDemo()
        }
    }
}

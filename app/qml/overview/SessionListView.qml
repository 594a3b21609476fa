// The sessions that pass the filters and the search, most urgent first; or,
// when none does, why not and what to do next.
import QtQuick
import QtQuick.Controls
import Harkwell

Item {
    id: pane
    objectName: "sessionList"
    required property OverviewState listState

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
        // While the list has the focus, the chosen row is its current one,
        // which takes that focus and shows it, and stays in view. Without the
        // focus there is no current row: the list would otherwise build the
        // chosen row's delegate wherever it is, on every selection and every
        // keystroke of a search.
        currentIndex: activeFocus ? pane.listState.selectedRow : -1
        function showChosen() {
            if (activeFocus && pane.listState.selectedRow >= 0)
                positionViewAtIndex(pane.listState.selectedRow, ListView.Contain)
        }
        onActiveFocusChanged: showChosen()
    }
    Connections {
        target: pane.listState
        function onSelectedRowChanged() { list.showChosen() }
    }
    // With no row chosen yet, the focus shows around the list.
    FocusRing {
        objectName: "sessionListFocusRing"
        anchors.fill: list
        inSelection: false
        visible: list.activeFocus && pane.listState.selectedRow < 0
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

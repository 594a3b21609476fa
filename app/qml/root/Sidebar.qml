// The main window's sections under the brand lockup. The welcome section has
// no row: while it is shown, no row is highlighted.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Harkwell

Rectangle {
    id: sidebar
    objectName: "sidebar"
    implicitWidth: 210
    color: Appearance.sidebar
    readonly property int attentionCount: App.sessions.needsAttentionCount

    readonly property var sections: [
        { section: Navigation.Overview, name: "overview", title: "Sessions", symbol: "rectangle.stack" },
        { section: Navigation.Activity, name: "activity", title: "Activity", symbol: "list.bullet.rectangle" },
        { section: Navigation.Integrations, name: "integrations", title: "Integrations", symbol: "puzzlepiece.extension" },
        { section: Navigation.Notifications, name: "notifications", title: "Notifications", symbol: "bell" },
        { section: Navigation.Settings, name: "settings", title: "Settings & Privacy", symbol: "gearshape" },
        { section: Navigation.Diagnostics, name: "diagnostics", title: "Diagnostics", symbol: "stethoscope" }
    ]

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // The brand header stays in place above the rows.
        BrandLockup {
            Layout.fillWidth: true
            Layout.leftMargin: 14
            Layout.rightMargin: 14
            Layout.topMargin: 2 + 10
            Layout.bottomMargin: 10
            markSize: 26
        }

        ListView {
            id: rows
            objectName: "sidebarList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            interactive: contentHeight > height
            model: sidebar.sections
            spacing: 1
            // Tab reaches the list; the arrow keys then choose the section.
            activeFocusOnTab: true
            // The chosen row is the list's current one, which takes the
            // focus the list is given (the welcome section has none).
            currentIndex: sidebar.sections.findIndex(s => s.section === App.navigation.section)
            function step(by: int) {
                const at = currentIndex
                const next = at < 0 ? 0 : Math.max(0, Math.min(sidebar.sections.length - 1, at + by))
                App.navigation.section = sidebar.sections[next].section
            }
            Keys.onUpPressed: step(-1)
            Keys.onDownPressed: step(1)
            delegate: ItemDelegate {
                id: row
                required property var modelData
                readonly property bool current: App.navigation.section === modelData.section
                objectName: "sidebarRow:" + modelData.name
                width: ListView.view.width
                height: 30
                leftPadding: 18
                rightPadding: 14
                highlighted: current
                Accessible.role: Accessible.ListItem
                Accessible.name: modelData.title
                onClicked: App.navigation.section = modelData.section

                background: Rectangle {
                    anchors.fill: parent
                    anchors.leftMargin: 8
                    anchors.rightMargin: 8
                    radius: 6
                    color: row.current ? Appearance.selectionFill
                         : row.hovered ? Appearance.hoverFill
                         : "transparent"
                    // The keys act on the chosen row while the list has the focus.
                    FocusRing {
                        objectName: "sidebarFocusRing"
                        visible: row.current && row.ListView.view.activeFocus
                    }
                }
                contentItem: RowLayout {
                    spacing: 8
                    Symbol {
                        Layout.preferredWidth: 15
                        Layout.preferredHeight: 15
                        name: row.modelData.symbol
                        color: row.current ? Appearance.highlightedText : Appearance.highlight
                    }
                    Label {
                        Layout.fillWidth: true
                        text: row.modelData.title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: 13
                        color: row.current ? Appearance.highlightedText : Appearance.windowText
                    }
                    // The Sessions row counts the sessions that need the user.
                    SidebarBadge {
                        objectName: "attentionBadge"
                        visible: row.modelData.section === Navigation.Overview && sidebar.attentionCount > 0
                        count: sidebar.attentionCount
                        inSelection: row.current
                    }
                }
            }
        }
    }
    // With no row chosen (the welcome screen shows), the focus shows around
    // the list.
    FocusRing {
        objectName: "sidebarListFocusRing"
        parent: rows
        inSelection: false
        visible: rows.activeFocus && rows.currentIndex < 0
    }
}

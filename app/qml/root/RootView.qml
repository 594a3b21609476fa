// The main window's content: the sidebar of sections and the screen of the
// model's section. Each screen lives in app/qml/<screen>/ and is named in
// `screens` once it exists; a section without one shows its title. The screen
// is made afresh whenever the section changes, so a screen's own state ends
// when the user leaves it. While the model holds a set-up review, its sheet
// is shown over the window.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "../components"

Pane {
    id: root
    objectName: "rootView"
    padding: 0

    readonly property var screens: ({
        "welcome": "",
        "overview": "../overview/OverviewView.qml",
        "activity": "../activity/ActivityView.qml",
        "integrations": "",
        "notifications": "",
        "settings": "",
        "diagnostics": ""
    })
    readonly property var titles: ({
        "welcome": "Welcome",
        "overview": "Sessions",
        "activity": "Activity",
        "integrations": "Integrations",
        "notifications": "Notifications",
        "settings": "Settings & Privacy",
        "diagnostics": "Diagnostics"
    })
    readonly property string screenFile: screens[app.section] || ""
    // The set-up review sheet's file, once it exists.
    readonly property string setupReviewSheet: ""

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Sidebar {
            Layout.fillHeight: true
            Layout.minimumWidth: 190
            Layout.preferredWidth: 210
        }
        Divider {
            Layout.fillHeight: true
            implicitWidth: 1
            width: 1
        }
        Item {
            objectName: "detailColumn"
            Layout.fillWidth: true
            Layout.fillHeight: true

            Loader {
                id: screen
                objectName: "screenLoader"
                anchors.fill: parent
                source: root.screenFile
                active: root.screenFile !== ""
            }

            PlaceholderScreen {
                anchors.fill: parent
                visible: !screen.active
                title: root.titles[app.section] || ""
            }
        }
    }

    // The sheet belongs to one review: a review with another identifier
    // replaces it. Dismissing it by any means ends the review.
    Popup {
        id: sheet
        objectName: "setupReviewSheet"
        readonly property string reviewID: app.setupReview.id || ""
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(720, root.width - 60)
        height: Math.min(560, root.height - 60)
        modal: true
        closePolicy: Popup.CloseOnEscape

        function follow() {
            if (reviewID !== "" && root.setupReviewSheet !== "") open()
            else close()
        }
        onReviewIDChanged: follow()
        Component.onCompleted: follow()
        onClosed: if (reviewID !== "") app.dismissSetupReview()

        contentItem: Item {
            Repeater {
                model: sheet.reviewID !== "" ? [sheet.reviewID] : []
                delegate: Loader {
                    width: sheet.availableWidth
                    height: sheet.availableHeight
                    source: root.setupReviewSheet
                }
            }
        }
    }
}

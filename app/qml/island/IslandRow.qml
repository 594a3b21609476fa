// One session in the Island: status dot, agent, project, status and age. A
// click brings the session's terminal forward.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Harkwell

AbstractButton {
    id: row
    required property string storageID
    required property string providerName
    required property string providerBadgeName
    required property string projectLabel
    required property int displayStatus  // a Sessions.Status
    required property string statusName
    required property var statusSince

    topPadding: 2
    bottomPadding: 2
    hoverEnabled: true
    ToolTip.visible: hovered
    ToolTip.delay: 800
    ToolTip.text: "Bring up this session's terminal"
    // The row's fill, on the Island's black.
    readonly property color fill: Qt.rgba(1, 1, 1, down ? 0.18 : 0.08)

    background: Item {
        Rectangle {
            anchors.fill: parent
            anchors.topMargin: 2
            anchors.bottomMargin: 2
            radius: 8
            color: row.fill
        }
    }

    contentItem: Item {
        implicitHeight: 34
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 10
            anchors.rightMargin: 10
            spacing: 8

            Rectangle {
                Layout.preferredWidth: 7
                Layout.preferredHeight: 7
                radius: 3.5
                color: ViewTexts.statusColor(row.displayStatus, true)
            }
            ProviderBadge {
                name: row.providerName
                shortName: row.providerBadgeName
                dark: true
                surface: ViewTexts.over(row.fill, "black")
            }
            Text {
                objectName: "islandProject"
                // Only the project name gives way when the row is short: it
                // takes what the others leave, up to its whole width (a
                // layout keeps an item that does not fill at its full width,
                // however long, and the status and the age went off the end).
                // The layout works in whole pixels: rounded down, a short
                // name would lose its last letters.
                Layout.fillWidth: true
                Layout.maximumWidth: Math.ceil(implicitWidth)
                Layout.minimumWidth: 24
                text: row.projectLabel
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: "white"
                font.pixelSize: 13
                font.weight: Font.Medium
            }
            Text {
                objectName: "islandStatus"
                text: row.statusName
                textFormat: Text.PlainText
                color: Qt.rgba(1, 1, 1, 0.6)
                font.pixelSize: 13
            }
            Item {
                Layout.fillWidth: true
                Layout.minimumWidth: 8
            }
            Text {
                objectName: "islandAge"
                text: ViewTexts.age(row.statusSince, App.now)
                textFormat: Text.PlainText
                color: Qt.rgba(1, 1, 1, 0.6)
                font.pixelSize: 10
            }
        }
    }
}

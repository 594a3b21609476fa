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

    background: Item {
        Rectangle {
            anchors.fill: parent
            anchors.topMargin: 2
            anchors.bottomMargin: 2
            radius: 8
            color: Qt.rgba(1, 1, 1, row.down ? 0.18 : 0.08)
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
            }
            Text {
                // Only the project name gives way when the row is short.
                Layout.preferredWidth: implicitWidth
                Layout.minimumWidth: 24
                Layout.fillWidth: false
                text: row.projectLabel
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: "white"
                font.pixelSize: 13
                font.weight: Font.Medium
            }
            Text {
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
                text: ViewTexts.age(row.statusSince, App.now)
                textFormat: Text.PlainText
                color: Qt.rgba(1, 1, 1, 0.6)
                font.pixelSize: 10
            }
        }
    }
}

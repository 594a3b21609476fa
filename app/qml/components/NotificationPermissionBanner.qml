// Asks for desktop notifications while the user has not decided, and says
// where to turn them on once they are off; otherwise draws nothing.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Harkwell

Item {
    id: banner
    readonly property bool asking: App.notifications.authorization === Notifications.NotDetermined
    readonly property bool denied: App.notifications.authorization === Notifications.Denied
    readonly property color secondary: Appearance.secondaryText
    readonly property color orange: ViewTexts.statusColor(Sessions.NeedsAttention, Appearance.dark)

    visible: asking || denied
    implicitHeight: !visible ? 0 : asking ? request.implicitHeight + 24 : settings.implicitHeight + 20

    Rectangle {
        objectName: "notificationRequestBanner"
        anchors.fill: parent
        visible: banner.asking
        color: ViewTexts.tint(banner.orange, 0.08)
        RowLayout {
            id: request
            anchors.fill: parent
            anchors.margins: 12
            spacing: 10
            Symbol {
                Layout.alignment: Qt.AlignTop
                Layout.preferredWidth: 18
                Layout.preferredHeight: 18
                name: "bell.badge"
                color: banner.orange
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 2
                Label {
                    text: "Get notified when an agent needs you"
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                }
                Label {
                    Layout.fillWidth: true
                    text: "Harkwell can show a desktop notification when a session asks for permission or input, finishes a turn, or fails. Notifications contain the provider and project name only \u2014 never prompt text."
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    color: banner.secondary
                    font.pixelSize: 12
                }
            }
            PrimaryActionButton {
                Layout.alignment: Qt.AlignTop
                text: "Enable Notifications"
                // Each press asks again; the button never waits for an answer.
                onClicked: App.notifications.requestPermissionNow()
            }
        }
    }

    Rectangle {
        objectName: "notificationSettingsBanner"
        anchors.fill: parent
        visible: banner.denied
        color: ViewTexts.tint(ViewTexts.secondaryColor(Appearance.dark), 0.1)
        RowLayout {
            id: settings
            anchors.fill: parent
            anchors.margins: 10
            spacing: 10
            Symbol {
                Layout.preferredWidth: 16
                Layout.preferredHeight: 16
                name: "bell.slash"
                color: banner.secondary
            }
            Label {
                Layout.fillWidth: true
                // On Linux the permission is denied only when no notification service runs.
                text: SetupViewTexts.noNotificationServiceBanner()
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                color: banner.secondary
                font.pixelSize: 12
            }
            Button {
                objectName: "openNotificationSettings"
                // Only where the desktop has a settings program to open.
                visible: App.desktop.canOpenNotificationSettings
                text: "Open Notification Settings"
                onClicked: App.desktop.openNotificationSettings()
            }
        }
    }
}

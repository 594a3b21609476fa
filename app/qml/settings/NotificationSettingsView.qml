// The Notifications screen: the desktop's notification service and a test,
// which session changes notify, what a click does, reminders, window access
// for editors, pausing, quiet hours and repeat suppression. Every control is
// bound to the model, which saves each change at once.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Harkwell 1.0
import "../components"

Item {
    id: screen
    objectName: "notificationSettingsView"
    readonly property var permission: SetupViews.permissionRows(app.notificationAuthorization,
                                                                app.canOpenNotificationSettings)
    readonly property color secondary: Views.secondaryColor(appearance.dark)

    Component.onCompleted: {
        app.refreshAuthorizationNow()
        app.refreshAccessibilityTrust()
    }
    Connections {
        target: Qt.application
        function onStateChanged() {
            if (Qt.application.state === Qt.ApplicationActive) app.refreshAccessibilityTrust()
        }
    }

    ScreenTitleBar {
        id: titleBar
        width: parent.width
        title: "Notifications"
    }

    ScrollView {
        id: scroll
        anchors.top: titleBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: availableWidth

        ColumnLayout {
            x: 16
            width: Math.min(scroll.availableWidth - 32, 720)
            spacing: 18

            Item { Layout.preferredHeight: 0 }

            FormSection {
                objectName: "permissionSection"
                header: "Permission"
                FormRow {
                    label: "Desktop notifications"
                    Label {
                        objectName: "permissionLabel"
                        text: screen.permission.label
                        textFormat: Text.PlainText
                        color: screen.secondary
                    }
                }
                Label {
                    visible: screen.permission.explanation !== ""
                    text: screen.permission.explanation
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 12
                    color: screen.secondary
                    Layout.fillWidth: true
                }
                Button {
                    objectName: "permissionButton"
                    visible: screen.permission.button !== ""
                    text: screen.permission.button
                    onClicked: {
                        if (screen.permission.buttonAction === "request") app.requestNotificationPermissionNow()
                        else app.openNotificationSettings()
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    Button {
                        objectName: "sendTestNotification"
                        text: "Send Test Notification"
                        onClicked: app.sendTestNotificationNow()
                    }
                    Label {
                        objectName: "testNotificationResult"
                        visible: app.lastNotificationResult !== ""
                        text: app.lastNotificationResult
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: 11
                        color: screen.secondary
                        Layout.fillWidth: true
                    }
                }
            }

            FormSection {
                header: "Notify me when"
                SettingSwitch {
                    label: "Notifications enabled"
                    value: app.notificationsEnabled
                    onToggledTo: v => app.notificationsEnabled = v
                }
                SettingSwitch {
                    label: "A session needs permission or input"
                    value: app.notifyOnAttention
                    onToggledTo: v => app.notifyOnAttention = v
                }
                SettingSwitch {
                    label: "A turn completes"
                    value: app.notifyOnCompletion
                    onToggledTo: v => app.notifyOnCompletion = v
                }
                SettingSwitch {
                    label: "A turn fails"
                    value: app.notifyOnFailure
                    onToggledTo: v => app.notifyOnFailure = v
                }
                SettingSwitch {
                    label: "Play sound"
                    value: app.playSound
                    onToggledTo: v => app.playSound = v
                }
            }

            FormSection {
                footer: SetupViews.reminderFooter()
                SettingSwitch {
                    label: "Clicking an alert shows the session's terminal tab"
                    value: app.jumpToTerminalOnClick
                    onToggledTo: v => app.jumpToTerminalOnClick = v
                }
                FormRow {
                    label: "Remind me while an agent keeps waiting"
                    ChoicePicker {
                        objectName: "reminderPicker"
                        choices: SetupViews.reminderChoices()
                        value: app.reminderMinutes
                        onPicked: v => app.reminderMinutes = v
                    }
                }
                FormRow {
                    label: "Pick the project's window in VS Code, Cursor and other apps"
                    Label {
                        visible: app.accessibilityTrusted
                        text: "Allowed"
                        textFormat: Text.PlainText
                        color: screen.secondary
                    }
                    Button {
                        objectName: "allowAccessibility"
                        visible: !app.accessibilityTrusted
                        text: "Allow\u2026"
                        onClicked: app.openAccessibilitySettings()
                    }
                }
            }

            FormSection {
                header: "Delivery"
                footer: "Pausing and quiet hours suppress banners only. Events are still recorded, and no notification setting changes any agent's permissions."
                SettingSwitch {
                    label: "Pause notifications"
                    value: app.notificationsPaused
                    onToggledTo: v => app.notificationsPaused = v
                }
                StepperRow {
                    objectName: "dedupeStepper"
                    label: "Suppress repeats for the same session within"
                    value: app.dedupeInterval
                    valueText: SetupViews.dedupeText(app.dedupeInterval)
                    range: "dedupe"
                    onStepped: v => app.dedupeInterval = v
                }
                SettingSwitch {
                    objectName: "quietHoursSwitch"
                    label: "Quiet hours"
                    value: app.quietHoursEnabled
                    onToggledTo: v => app.quietHoursEnabled = v
                }
                FormRow {
                    visible: app.quietHoursEnabled
                    label: "From"
                    TimeOfDayPicker {
                        objectName: "quietHoursFrom"
                        minuteOfDay: app.quietHoursStart
                        onPicked: m => app.quietHoursStart = m
                    }
                }
                FormRow {
                    visible: app.quietHoursEnabled
                    label: "Until"
                    TimeOfDayPicker {
                        objectName: "quietHoursUntil"
                        minuteOfDay: app.quietHoursEnd
                        onPicked: m => app.quietHoursEnd = m
                    }
                }
            }
            Item { Layout.preferredHeight: 4 }
        }
    }
}

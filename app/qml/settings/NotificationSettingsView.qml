// The Notifications screen: the desktop's notification service and a test,
// which session changes notify, what a click does, reminders, window access
// for editors, pausing, quiet hours and repeat suppression. Every control is
// bound to the model, which saves each change at once.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Harkwell

Item {
    id: screen
    objectName: "notificationSettingsView"
    readonly property var permission: SetupViewTexts.permissionRows(App.notificationAuthorization,
                                                                App.canOpenNotificationSettings)
    readonly property color secondary: ViewTexts.secondaryColor(Appearance.dark)

    Component.onCompleted: {
        App.refreshAuthorizationNow()
        App.refreshAccessibilityTrust()
    }
    Connections {
        target: Application
        function onStateChanged() {
            if (Application.state === Qt.ApplicationActive) App.refreshAccessibilityTrust()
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
                        if (screen.permission.buttonAction === "request") App.requestNotificationPermissionNow()
                        else App.openNotificationSettings()
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    Button {
                        objectName: "sendTestNotification"
                        text: "Send Test Notification"
                        onClicked: App.sendTestNotificationNow()
                    }
                    Label {
                        objectName: "testNotificationResult"
                        visible: App.lastNotificationResult !== ""
                        text: App.lastNotificationResult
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
                    value: App.notificationsEnabled
                    onToggledTo: v => App.notificationsEnabled = v
                }
                SettingSwitch {
                    label: "A session needs permission or input"
                    value: App.notifyOnAttention
                    onToggledTo: v => App.notifyOnAttention = v
                }
                SettingSwitch {
                    label: "A turn completes"
                    value: App.notifyOnCompletion
                    onToggledTo: v => App.notifyOnCompletion = v
                }
                SettingSwitch {
                    label: "A turn fails"
                    value: App.notifyOnFailure
                    onToggledTo: v => App.notifyOnFailure = v
                }
                SettingSwitch {
                    label: "Play sound"
                    value: App.playSound
                    onToggledTo: v => App.playSound = v
                }
            }

            FormSection {
                footer: SetupViewTexts.reminderFooter()
                SettingSwitch {
                    label: "Clicking an alert shows the session's terminal tab"
                    value: App.jumpToTerminalOnClick
                    onToggledTo: v => App.jumpToTerminalOnClick = v
                }
                FormRow {
                    label: "Remind me while an agent keeps waiting"
                    ChoicePicker {
                        objectName: "reminderPicker"
                        choices: SetupViewTexts.reminderChoices()
                        value: App.reminderMinutes
                        onPicked: v => App.reminderMinutes = v
                    }
                }
                FormRow {
                    label: "Pick the project's window in VS Code, Cursor and other apps"
                    Label {
                        visible: App.accessibilityTrusted
                        text: "Allowed"
                        textFormat: Text.PlainText
                        color: screen.secondary
                    }
                    Button {
                        objectName: "allowAccessibility"
                        visible: !App.accessibilityTrusted
                        text: "Allow\u2026"
                        onClicked: App.openAccessibilitySettings()
                    }
                }
            }

            FormSection {
                header: "Delivery"
                footer: "Pausing and quiet hours suppress banners only. Events are still recorded, and no notification setting changes any agent's permissions."
                SettingSwitch {
                    label: "Pause notifications"
                    value: App.notificationsPaused
                    onToggledTo: v => App.notificationsPaused = v
                }
                StepperRow {
                    objectName: "dedupeStepper"
                    label: "Suppress repeats for the same session within"
                    value: App.dedupeInterval
                    valueText: SetupViewTexts.dedupeText(App.dedupeInterval)
                    range: "dedupe"
                    onStepped: v => App.dedupeInterval = v
                }
                SettingSwitch {
                    objectName: "quietHoursSwitch"
                    label: "Quiet hours"
                    value: App.quietHoursEnabled
                    onToggledTo: v => App.quietHoursEnabled = v
                }
                FormRow {
                    visible: App.quietHoursEnabled
                    label: "From"
                    TimeOfDayPicker {
                        objectName: "quietHoursFrom"
                        minuteOfDay: App.quietHoursStart
                        onPicked: m => App.quietHoursStart = m
                    }
                }
                FormRow {
                    visible: App.quietHoursEnabled
                    label: "Until"
                    TimeOfDayPicker {
                        objectName: "quietHoursUntil"
                        minuteOfDay: App.quietHoursEnd
                        onPicked: m => App.quietHoursEnd = m
                    }
                }
            }
            Item { Layout.preferredHeight: 4 }
        }
    }
}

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
    readonly property permissionRows permission: SetupViewTexts.permissionRows(App.notifications.authorization,
                                                                App.desktop.canOpenNotificationSettings)
    readonly property color secondary: Appearance.secondaryText

    Component.onCompleted: {
        App.notifications.refreshNow()
        App.desktop.refreshAccessibilityTrust()
    }
    Connections {
        target: Application
        function onStateChanged() {
            if (Application.state === Qt.ApplicationActive) App.desktop.refreshAccessibilityTrust()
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
                        if (screen.permission.buttonRequests) App.notifications.requestPermissionNow()
                        else App.desktop.openNotificationSettings()
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    Button {
                        objectName: "sendTestNotification"
                        text: "Send Test Notification"
                        onClicked: App.notifications.sendTestNow()
                    }
                    Label {
                        objectName: "testNotificationResult"
                        visible: App.notifications.lastResult !== ""
                        text: App.notifications.lastResult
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
                    value: App.settings.notificationsEnabled
                    onToggledTo: v => App.settings.notificationsEnabled = v
                }
                SettingSwitch {
                    label: "A session needs permission or input"
                    value: App.settings.notifyOnAttention
                    onToggledTo: v => App.settings.notifyOnAttention = v
                }
                SettingSwitch {
                    label: "A turn completes"
                    value: App.settings.notifyOnCompletion
                    onToggledTo: v => App.settings.notifyOnCompletion = v
                }
                SettingSwitch {
                    label: "A turn fails"
                    value: App.settings.notifyOnFailure
                    onToggledTo: v => App.settings.notifyOnFailure = v
                }
                SettingSwitch {
                    label: "Play sound"
                    value: App.settings.playSound
                    onToggledTo: v => App.settings.playSound = v
                }
            }

            FormSection {
                footer: SetupViewTexts.reminderFooter()
                SettingSwitch {
                    label: "Clicking an alert shows the session's terminal tab"
                    value: App.settings.jumpToTerminalOnClick
                    onToggledTo: v => App.settings.jumpToTerminalOnClick = v
                }
                FormRow {
                    label: "Remind me while an agent keeps waiting"
                    SettingPicker {
                        objectName: "reminderPicker"
                        choices: App.settings.reminderChoices
                    }
                }
                FormRow {
                    label: "Pick the project's window in VS Code, Cursor and other apps"
                    Label {
                        visible: App.desktop.accessibilityTrusted
                        text: "Allowed"
                        textFormat: Text.PlainText
                        color: screen.secondary
                    }
                    Button {
                        objectName: "allowAccessibility"
                        visible: !App.desktop.accessibilityTrusted
                        text: "Allow\u2026"
                        onClicked: App.desktop.openAccessibilitySettings()
                    }
                }
            }

            FormSection {
                header: "Delivery"
                footer: "Pausing and quiet hours suppress banners only. Events are still recorded, and no notification setting changes any agent's permissions."
                SettingSwitch {
                    label: "Pause notifications"
                    value: App.settings.notificationsPaused
                    onToggledTo: v => App.settings.notificationsPaused = v
                }
                StepperRow {
                    objectName: "dedupeStepper"
                    label: "Suppress repeats for the same session within"
                    value: App.settings.dedupeInterval
                    valueText: SetupViewTexts.dedupeText(App.settings.dedupeInterval)
                    range: SetupViewTexts.Dedupe
                    onStepped: v => App.settings.dedupeInterval = v
                }
                SettingSwitch {
                    objectName: "quietHoursSwitch"
                    label: "Quiet hours"
                    value: App.settings.quietHoursEnabled
                    onToggledTo: v => App.settings.quietHoursEnabled = v
                }
                FormRow {
                    visible: App.settings.quietHoursEnabled
                    label: "From"
                    TimeOfDayPicker {
                        objectName: "quietHoursFrom"
                        minuteOfDay: App.settings.quietHoursStart
                        onPicked: m => App.settings.quietHoursStart = m
                    }
                }
                FormRow {
                    visible: App.settings.quietHoursEnabled
                    label: "Until"
                    TimeOfDayPicker {
                        objectName: "quietHoursUntil"
                        minuteOfDay: App.settings.quietHoursEnd
                        onPicked: m => App.settings.quietHoursEnd = m
                    }
                }
            }
            Item { Layout.preferredHeight: 4 }
        }
    }
}

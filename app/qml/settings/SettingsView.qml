// The "Settings & Privacy" screen: updates, appearance with the Island and
// the tray item, the next-waiting-agent shortcut, the stale threshold, history
// with its data folder, and what Harkwell records. Every control writes
// through the model's setters; the only state here is the clear-history
// confirmation.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Harkwell

Item {
    id: screen
    objectName: "settingsView"
    readonly property color secondary: Appearance.secondaryText

    ScreenTitleBar {
        id: titleBar
        width: parent.width
        title: "Settings & Privacy"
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
                header: "Updates"
                footer: "This build doesn't update itself."
                SettingSwitch {
                    label: "Check for updates automatically"
                    value: App.updater.automaticallyChecks
                    onToggledTo: v => App.updater.automaticallyChecks = v
                }
                Button {
                    objectName: "checkForUpdates"
                    text: "Check for Updates\u2026"
                    enabled: App.updater.canCheckForUpdates
                    onClicked: App.updater.checkForUpdates()
                }
            }

            FormSection {
                header: "Appearance"
                FormRow {
                    label: "Theme"
                    SegmentedPicker {
                        objectName: "themePicker"
                        namePrefix: "theme-"
                        value: App.settings.appearance
                        options: [{value: Settings.Automatic, name: "auto", label: "Auto"},
                                  {value: Settings.Light, name: "light", label: "Light"},
                                  {value: Settings.Dark, name: "dark", label: "Dark"}]
                        onPicked: (value) => App.settings.appearance = value
                    }
                }
                SettingSwitch {
                    objectName: "islandSwitch"
                    label: "Show the Island at the top of the screen"
                    value: App.settings.showIsland
                    onToggledTo: v => App.settings.showIsland = v
                }
                SettingSwitch {
                    objectName: "trayItemSwitch"
                    label: "Show Harkwell in the system tray"
                    value: App.settings.showMenuBarItem
                    switchEnabled: App.settings.showIsland
                    onToggledTo: v => App.settings.showMenuBarItem = v
                }
                Label {
                    text: "The Island sits in the middle of the top edge of the screen. It opens when you point at it, and for a few seconds when an agent starts waiting. Click a session to bring it up."
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 12
                    color: screen.secondary
                    Layout.fillWidth: true
                }
            }

            FormSection {
                header: "Keyboard Shortcut"
                footer: "The shortcut works from any app: it brings up the agent that has waited longest, and pressing it again within %1 seconds brings up the next waiting one, in its terminal.".arg(10)
                FormRow {
                    label: "Go to the next waiting agent"
                    SettingPicker {
                        objectName: "shortcutPicker"
                        choices: App.settings.hotKeyChoices
                    }
                }
                Label {
                    objectName: "shortcutWarning"
                    visible: !App.navigation.hotKeyRegistered
                    text: "The desktop didn't accept this shortcut. Another app may already use it; pick a different one."
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 12
                    color: screen.secondary
                    Layout.fillWidth: true
                }
            }

            FormSection {
                header: "Status"
                StepperRow {
                    objectName: "staleStepper"
                    label: "Mark a working session stale after"
                    value: App.settings.staleThresholdMinutes
                    valueText: SetupViewTexts.staleThresholdText(App.settings.staleThresholdMinutes)
                    range: SetupViewTexts.StaleThreshold
                    onStepped: v => App.settings.staleThresholdMinutes = v
                }
            }

            FormSection {
                header: "History"
                FormRow {
                    label: "Keep event history"
                    SettingPicker {
                        objectName: "retentionPicker"
                        choices: App.settings.retentionChoices
                    }
                }
                FormRow {
                    label: "Stored events"
                    Label {
                        objectName: "storedEvents"
                        text: String(App.sessions.storedEventCount)
                        textFormat: Text.PlainText
                        color: screen.secondary
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    SelectableLabel {
                        objectName: "dataFolder"
                        text: App.desktop.dataFolder
                        Layout.fillWidth: true
                    }
                    Button {
                        objectName: "revealDataFolder"
                        text: "Reveal in Files"
                        font.pixelSize: 11
                        onClicked: App.desktop.revealInFiles(App.desktop.dataFolder)
                    }
                }
                MissedRevealNote {
                    path: App.desktop.dataFolder
                    Layout.fillWidth: true
                }
                DestructiveButton {
                    objectName: "clearAllHistory"
                    text: "Clear All History\u2026"
                    onClicked: confirmClear.open()
                }
            }

            FormSection {
                header: "Privacy"
                Repeater {
                    model: [
                        "Recorded for each event: provider, event name, session and turn IDs, time observed, the working directory the provider reports, the terminal device the agent runs in (such as pts/3), and small enumerated details (notification type, tool name, start source, end reason, error type).",
                        "Never recorded: prompt text, assistant messages, tool input or output, transcripts, file contents, environment variables, credentials, or config file contents.",
                        "Event data stays on this computer. Harkwell has no account, no cloud sync, no analytics and no network listener, and this build doesn't go online at all."
                    ]
                    delegate: Label {
                        required property string modelData
                        text: modelData
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: 12
                        Layout.fillWidth: true
                    }
                }
            }
            Item { Layout.preferredHeight: 4 }
        }
    }

    Dialog {
        id: confirmClear
        objectName: "confirmClearHistory"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        title: "Clear all Harkwell history?"
        width: 420
        Label {
            width: parent.width
            text: "Deletes every stored event and session snapshot. Coding agents and their configuration are not affected."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
        }
        footer: DialogButtonBox {
            DestructiveButton {
                objectName: "confirmClear"
                text: "Clear All History"
                DialogButtonBox.buttonRole: Dialog.DestructiveRole
                onClicked: {
                    confirmClear.close()
                    App.sessions.clearAllHistory()
                }
            }
            Button {
                objectName: "cancelClear"
                text: "Cancel"
                DialogButtonBox.buttonRole: Dialog.RejectRole
            }
        }
    }
}

// The Integrations screen: one card per agent (Claude Code, then Codex CLI)
// and the editor extension card, with a toolbar button that detects again.
// It keeps no state: everything comes from the model.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Harkwell

Item {
    id: screen
    objectName: "integrationsView"

    ScreenTitleBar {
        id: titleBar
        width: parent.width
        title: "Integrations"

        Button {
            objectName: "refreshDetections"
            enabled: !App.integrations.isDetecting
            onClicked: App.integrations.refreshDetections()
            ToolTip.visible: hovered
            ToolTip.text: "Detect installed agents and re-read their hook configuration"
            contentItem: RowLayout {
                spacing: 5
                Symbol {
                    name: "arrow.clockwise"
                    color: Appearance.buttonText
                    opacity: parent.parent.enabled ? 1 : 0.4
                    Layout.preferredWidth: 13
                    Layout.preferredHeight: 13
                }
                Label {
                    text: App.integrations.isDetecting ? "Detecting\u2026" : "Refresh"
                    textFormat: Text.PlainText
                }
            }
        }
    }

    ScrollView {
        id: scroll
        anchors.top: titleBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: availableWidth
        ScrollBar.vertical.policy: ScrollBar.AsNeeded

        ColumnLayout {
            x: 16
            width: scroll.availableWidth - 32
            spacing: 16

            Item { Layout.preferredHeight: 0 }
            Label {
                text: "Harkwell reads only what supported hooks send it. Nothing changes until you've reviewed the exact edit to the agent's settings file and confirmed it."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Appearance.secondaryText
                Layout.fillWidth: true
            }
            // One row per agent that only ever changes in place, so a card
            // (and its open disclosure) lives on while the model's values change.
            Repeater {
                model: App.integrations
                delegate: ProviderCard {
                    Layout.fillWidth: true
                }
            }
            EditorExtensionCard {
                Layout.fillWidth: true
            }
            Item { Layout.preferredHeight: 0 }
        }
    }
}

// The first screen: what Harkwell does, then the set-up checklist (each
// agent, then notifications) with exactly one prominent button, the next
// step's, and a bar with "Explore Demo Data" and "Continue". Everything is
// derived from the model on every change.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Harkwell 1.0
import "../components"

Item {
    id: screen
    objectName: "welcomeView"
    readonly property var checklist: SetupViews.checklist(app.integrations, app.notificationAuthorization, app.now)
    readonly property color secondary: Views.secondaryColor(appearance.dark)

    ScreenTitleBar {
        id: titleBar
        width: parent.width
        title: "Welcome"
    }

    ScrollView {
        id: scroll
        anchors.top: titleBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: bottomBar.top
        contentWidth: availableWidth

        ColumnLayout {
            id: content
            width: Math.min(600, scroll.availableWidth - 48)
            x: (scroll.availableWidth - width) / 2
            spacing: 24

            Item { Layout.preferredHeight: 0 }

            ColumnLayout {
                objectName: "welcomeHeader"
                spacing: 8
                Layout.alignment: Qt.AlignHCenter
                Accessible.role: Accessible.Heading
                Accessible.name: "Welcome to Harkwell. Know which coding agent needs you."
                BrandMark {
                    size: 56
                    cornerRatio: 0.27
                    bold: false
                    Layout.alignment: Qt.AlignHCenter
                }
                Row {
                    Layout.alignment: Qt.AlignHCenter
                    Accessible.ignored: true
                    Label {
                        text: "Welcome to "
                        textFormat: Text.PlainText
                        font.pixelSize: 28
                        font.weight: Font.DemiBold
                    }
                    Label {
                        text: "Hark"
                        textFormat: Text.PlainText
                        font.pixelSize: 28
                        font.weight: Font.DemiBold
                    }
                    Label {
                        text: "well"
                        textFormat: Text.PlainText
                        color: Views.accentText(appearance.dark)
                        font.pixelSize: 28
                        font.weight: Font.DemiBold
                    }
                }
                Label {
                    text: "Know which coding agent needs you."
                    textFormat: Text.PlainText
                    font.pixelSize: 16
                    color: screen.secondary
                    Layout.alignment: Qt.AlignHCenter
                    Accessible.ignored: true
                }
            }

            RowLayout {
                spacing: 18
                Layout.fillWidth: true
                BenefitTile {
                    symbol: "rectangle.stack"
                    title: "Every session in one list"
                    text: "Claude Code and Codex side by side, each with the reason for its status."
                }
                BenefitTile {
                    symbol: "bell.badge"
                    title: "An alert when needed"
                    text: "A notification when Claude Code asks for permission, or a turn finishes or fails."
                }
                BenefitTile {
                    symbol: "lock.shield"
                    title: "Private by design"
                    text: "Event metadata only, never prompts or code, and it stays on this computer."
                }
            }

            ColumnLayout {
                spacing: 8
                Layout.fillWidth: true
                Label {
                    text: "Get set up"
                    textFormat: Text.PlainText
                    font.weight: Font.DemiBold
                }
                CardBox {
                    objectName: "checklist"
                    columnSpacing: 0
                    padding: 10
                    Layout.fillWidth: true
                    Repeater {
                        model: screen.checklist.rows
                        delegate: ColumnLayout {
                            required property var modelData
                            spacing: 0
                            Layout.fillWidth: true
                            ChecklistRow {
                                objectName: "checklistRow-" + modelData.provider
                                row: modelData
                                Layout.fillWidth: true
                                Button {
                                    objectName: "checklistAction"
                                    visible: modelData.action === "setUp" || modelData.action === "repair"
                                    text: modelData.action === "repair" ? "Repair\u2026" : "Set Up\u2026"
                                    highlighted: modelData.isNext
                                    enabled: app.hasBundledHelper
                                    ToolTip.visible: hovered && !app.hasBundledHelper
                                    ToolTip.text: screen.checklist.missingHelperToolTip
                                    onClicked: app.beginSetup(modelData.action, modelData.provider)
                                }
                                Button {
                                    objectName: "showDetails"
                                    visible: modelData.action === "showDetails"
                                    text: "Show Details"
                                    onClicked: app.section = "integrations"
                                }
                            }
                            Divider { Layout.fillWidth: true }
                        }
                    }
                    ChecklistRow {
                        objectName: "checklistRow-notifications"
                        row: screen.checklist.notifications
                        Layout.fillWidth: true
                        Button {
                            objectName: "notificationAction"
                            visible: screen.checklist.notifications.button !== ""
                            text: screen.checklist.notifications.button
                            highlighted: screen.checklist.notifications.isNext
                            onClicked: {
                                if (screen.checklist.notifications.buttonAction === "request")
                                    app.requestNotificationPermissionNow()
                                else
                                    app.openNotificationSettings()
                            }
                        }
                    }
                }
                Label {
                    text: "You can change these later in Integrations and Notifications."
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    color: screen.secondary
                }
            }
            Item { Layout.preferredHeight: 0 }
        }
    }

    Rectangle {
        id: bottomBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: barRow.implicitHeight + 24
        color: appearance.window
        Divider { width: parent.width }
        RowLayout {
            id: barRow
            width: Math.min(600, parent.width - 48)
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.verticalCenter: parent.verticalCenter
            Button {
                objectName: "exploreDemo"
                text: "Explore Demo Data"
                ToolTip.visible: hovered
                ToolTip.text: "Look around with sample sessions. Nothing is installed or saved."
                onClicked: app.exploreDemo()
            }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "continue"
                text: "Continue"
                highlighted: screen.checklist.continueProminent
                onClicked: app.section = "overview"
            }
        }
    }
}

// The first screen: what Harkwell does, then the set-up checklist (each
// agent, then notifications) with exactly one prominent button, the next
// step's, and a bar with "Explore Demo Data" and "Continue". Everything is
// derived from the model on every change.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Harkwell

Item {
    id: screen
    objectName: "welcomeView"
    readonly property WelcomeChecklist checklist: WelcomeChecklist { model: App }
    readonly property color secondary: Appearance.secondaryText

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

        // Positioners with widths given from the top down, no layouts: each
        // wrapped text has its width before anything asks for its height, so
        // the page comes out the same on every visit. (Layouts asked first and
        // kept the answers of the narrow first pass: a gap that pushed the
        // checklist off screen, a divider drawn through a row.)
        Column {
            id: content
            width: Math.min(600, scroll.availableWidth - 48)
            x: (scroll.availableWidth - width) / 2
            topPadding: 24
            bottomPadding: 16
            spacing: 24

            Column {
                objectName: "welcomeHeader"
                width: content.width
                spacing: 8
                Accessible.role: Accessible.Heading
                Accessible.name: "Welcome to Harkwell. Know which coding agent needs you."
                BrandMark {
                    size: 56
                    cornerRatio: 0.27
                    bold: false
                    anchors.horizontalCenter: parent.horizontalCenter
                }
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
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
                        color: ViewTexts.accentText(Appearance.dark)
                        font.pixelSize: 28
                        font.weight: Font.DemiBold
                    }
                }
                Label {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Know which coding agent needs you."
                    textFormat: Text.PlainText
                    font.pixelSize: 16
                    color: screen.secondary
                    Accessible.ignored: true
                }
            }

            Row {
                id: tiles
                objectName: "benefitTiles"
                width: content.width
                spacing: 18
                // The three tiles share the row equally.
                readonly property real tileWidth: (width - 2 * spacing) / 3
                BenefitTile {
                    width: tiles.tileWidth
                    symbol: "rectangle.stack"
                    title: "Every session in one list"
                    text: "Claude Code and Codex side by side, each with the reason for its status."
                }
                BenefitTile {
                    width: tiles.tileWidth
                    symbol: "bell.badge"
                    title: "An alert when needed"
                    text: "A notification when Claude Code asks for permission, or a turn finishes or fails."
                }
                BenefitTile {
                    width: tiles.tileWidth
                    symbol: "lock.shield"
                    title: "Private by design"
                    text: "Event metadata only, never prompts or code, and it stays on this computer."
                }
            }

            Column {
                width: content.width
                spacing: 8
                Label {
                    objectName: "checklistHeading"
                    text: "Get set up"
                    textFormat: Text.PlainText
                    font.weight: Font.DemiBold
                }
                CardBox {
                    id: card
                    objectName: "checklist"
                    width: content.width
                    columnSpacing: 0
                    padding: 10
                    Column {
                        id: rows
                        width: card.availableWidth
                        Repeater {
                            model: screen.checklist.rows
                            delegate: Column {
                                id: entry
                                required property int index
                                required property string provider
                                required property string title
                                required property string detail
                                required property string note
                                required property string symbol
                                required property string colourRole
                                required property bool checking
                                required property string accessibilityLabel
                                required property bool offersSetUp
                                required property string actionTitle
                                required property bool offersDetails
                                required property bool isNext
                                width: rows.width
                                ChecklistRow {
                                    objectName: "checklistRow-" + entry.provider
                                    width: rows.width
                                    title: entry.title
                                    detail: entry.detail
                                    note: entry.note
                                    symbol: entry.symbol
                                    colourRole: entry.colourRole
                                    checking: entry.checking
                                    accessibilityLabel: entry.accessibilityLabel
                                    PrimaryActionButton {
                                        objectName: "checklistAction"
                                        visible: entry.offersSetUp
                                        text: entry.actionTitle
                                        prominent: entry.isNext
                                        enabled: screen.checklist.hasBundledHelper
                                        ToolTip.visible: hovered && !screen.checklist.hasBundledHelper
                                        ToolTip.text: screen.checklist.missingHelperToolTip
                                        onClicked: screen.checklist.setUp(entry.index)
                                    }
                                    Button {
                                        objectName: "showDetails"
                                        visible: entry.offersDetails
                                        text: "Show Details"
                                        onClicked: App.navigation.section = Navigation.Integrations
                                    }
                                }
                                Divider { objectName: "checklistDivider"; width: rows.width }
                            }
                        }
                        ChecklistRow {
                            objectName: "checklistRow-notifications"
                            width: rows.width
                            title: screen.checklist.notificationTitle
                            detail: screen.checklist.notificationDetail
                            symbol: screen.checklist.notificationSymbol
                            colourRole: screen.checklist.notificationColourRole
                            checking: screen.checklist.notificationChecking
                            accessibilityLabel: screen.checklist.notificationAccessibilityLabel
                            PrimaryActionButton {
                                objectName: "notificationAction"
                                visible: screen.checklist.notificationButton !== ""
                                text: screen.checklist.notificationButton
                                prominent: screen.checklist.notificationIsNext
                                onClicked: screen.checklist.pressNotificationButton()
                            }
                        }
                    }
                }
                Label {
                    width: content.width
                    text: "You can change these later in Integrations and Notifications."
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 11
                    color: screen.secondary
                }
            }
        }
    }

    Rectangle {
        id: bottomBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: barRow.implicitHeight + 24
        color: Appearance.window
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
                onClicked: App.exploreDemo()
            }
            Item { Layout.fillWidth: true }
            PrimaryActionButton {
                objectName: "continue"
                text: "Continue"
                prominent: screen.checklist.continueProminent
                onClicked: App.navigation.section = Navigation.Overview
            }
        }
    }
}

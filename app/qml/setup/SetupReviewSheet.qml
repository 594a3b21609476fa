// The set-up review: what the action does, the exact change to the agent's
// settings file, then the result with its backup and a test event. Shown
// while the model holds a review; every way of closing it ends the review.
// The sheet keeps no state: it draws the model's review and calls its
// operations.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Harkwell

Popup {
    id: sheet
    objectName: "setupReviewSheet"
    readonly property SetupReviewModel review: App.integrations.review
    readonly property bool shown: review.shown
    readonly property color secondary: Appearance.secondaryText

    parent: Overlay.overlay
    modal: true
    // The keyboard works in the sheet while it is shown: Tab goes round its
    // own controls, not the screen's behind it, and once it closes the focus
    // is back where it was, on the button that opened it.
    focus: true
    closePolicy: Popup.NoAutoClose
    visible: shown
    anchors.centerIn: parent
    width: Math.min(700, Math.max(640, parent ? parent.width - 40 : 700))
    height: Math.min(560, Math.max(440, parent ? parent.height - 40 : 560))
    padding: 20

    background: Rectangle {
        radius: 10
        color: Appearance.window
        border.color: Qt.rgba(Appearance.windowText.r, Appearance.windowText.g, Appearance.windowText.b, 0.18)
    }

    Shortcut {
        sequence: "Escape"
        enabled: sheet.shown
        onActivated: sheet.review.pressCancel()
    }
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: sheet.shown
        onActivated: sheet.review.pressDefault()
    }

    contentItem: ColumnLayout {
        spacing: 14

        Label {
            objectName: "sheetTitle"
            text: sheet.review.title
            textFormat: Text.PlainText
            font.pixelSize: 18
            font.weight: Font.DemiBold
        }

        // loading and applying
        RowLayout {
            visible: sheet.review.isBusy
            spacing: 8
            BusyIndicator {
                running: parent.visible
                Layout.preferredWidth: 22
                Layout.preferredHeight: 22
            }
            Label {
                text: sheet.review.busyText
                textFormat: Text.PlainText
            }
        }

        // ready: made afresh each time a plan is ready, so every review (and
        // every new look at one) shows its change from the top, not where
        // the last one was scrolled.
        Loader {
            objectName: "reviewPlan"
            active: sheet.review.phase === SetupReviewModel.Ready
            visible: active
            Layout.fillWidth: true
            Layout.fillHeight: true
            source: "ReviewPlan.qml"
        }

        // done
        ColumnLayout {
            visible: sheet.review.phase === SetupReviewModel.Done
            spacing: 12
            Layout.fillWidth: true
            SymbolLabel {
                objectName: "doneMessage"
                symbol: "checkmark.circle.fill"
                text: sheet.review.doneMessage
                color: SetupViewTexts.textColor("green", Appearance.textSurface)
                weight: Font.DemiBold
                Layout.fillWidth: true
            }
            RowLayout {
                visible: sheet.review.backupText !== ""
                Layout.fillWidth: true
                SelectableLabel {
                    objectName: "backupPath"
                    text: sheet.review.backupText
                    font.pixelSize: 12
                    Layout.fillWidth: true
                }
                Button {
                    objectName: "showBackup"
                    text: "Show in Files"
                    font.pixelSize: 11
                    onClicked: sheet.review.showBackup()
                }
            }
            MissedRevealNote {
                path: sheet.review.backupPath
                Layout.fillWidth: true
            }
            SymbolLabel {
                visible: sheet.review.afterNote !== ""
                symbol: "info.circle"
                text: sheet.review.afterNote
                color: sheet.secondary
                Layout.fillWidth: true
            }
            Button {
                objectName: "sendTestEvent"
                visible: sheet.review.offersTest
                text: sheet.review.testing ? "Sending\u2026" : "Send Test Event"
                enabled: !sheet.review.testing
                onClicked: sheet.review.sendTestEvent()
            }
            TestEventResultLabel {
                objectName: "testEventResult"
                visible: sheet.review.offersTest && sheet.review.hasTestResult
                succeeded: sheet.review.testSucceeded
                message: sheet.review.testMessage
                Layout.fillWidth: true
            }
        }

        // failed
        ColumnLayout {
            visible: sheet.review.phase === SetupReviewModel.Failed
            spacing: 10
            Layout.fillWidth: true
            SymbolLabel {
                objectName: "failure"
                symbol: "exclamationmark.triangle.fill"
                text: sheet.review.failure
                color: SetupViewTexts.textColor("red", Appearance.textSurface)
                Layout.fillWidth: true
            }
            Label {
                text: "The settings file was not changed. Fix the problem, then choose Review Again."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: sheet.secondary
                Layout.fillWidth: true
            }
        }

        Item {
            visible: sheet.review.phase !== SetupReviewModel.Ready
            Layout.fillHeight: true
        }

        // The footer: the phase's leading button (Show File in Files) at the
        // left, its trailing buttons at the right. The buttons change with
        // the phase, and the last ones go when the review ends, while the
        // sheet is closed; its size follows the window's meanwhile. Rows
        // pinned to the edges by anchors place them from the sheet's width
        // as it is when it opens: a layout that saw its children change
        // while closed was left placing them at their old widths.
        Item {
            objectName: "sheetFooter"
            Layout.fillWidth: true
            // (No ids in here: the popup defers building its content, and an
            // id would undo that.)
            implicitHeight: childrenRect.height
            Row {
                Repeater {
                    model: sheet.review.footerLeading
                    delegate: Button {
                        required property var model
                        objectName: "sheetButton-" + model.role
                        text: model.title
                        enabled: model.enabled
                        onClicked: sheet.review.pressLeading()
                    }
                }
            }
            Row {
                anchors.right: parent.right
                spacing: 6
                Repeater {
                    model: sheet.review.footerTrailing
                    delegate: DestructiveButton {
                        required property int index
                        // title, role, enabled, isDefault, isCancel, destructive
                        required property var model
                        objectName: "sheetButton-" + model.role
                        text: model.title
                        enabled: model.enabled
                        prominent: model.isDefault && !model.destructive
                        destructive: model.destructive
                        onClicked: sheet.review.pressTrailing(index)
                    }
                }
            }
        }
        // Under the footer's "Show File in Files".
        MissedRevealNote {
            path: sheet.review.configPath
            Layout.fillWidth: true
        }
    }
}

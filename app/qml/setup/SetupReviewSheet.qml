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
    readonly property var review: App.setupReview
    readonly property bool shown: review.id !== undefined
    readonly property var texts: SetupViewTexts.sheet(review, App.setupPaths)
    readonly property string phase: review.phase || ""
    readonly property bool testing: shown && App.testingProviders.indexOf(review.provider) >= 0
    readonly property var testResult: shown ? App.testEventResults[review.provider] : undefined
    readonly property color secondary: ViewTexts.secondaryColor(Appearance.dark)

    parent: Overlay.overlay
    modal: true
    closePolicy: Popup.NoAutoClose
    visible: shown
    anchors.centerIn: parent
    width: Math.min(700, Math.max(640, parent ? parent.width - 40 : 700))
    height: Math.min(560, Math.max(440, parent ? parent.height - 40 : 560))
    padding: 20

    function press(role) {
        switch (role) {
        case "showFile": App.revealInFiles(review.configPath); break
        case "reviewAgain": App.loadSetupPreview(); break
        case "apply": App.applySetup(); break
        default: App.dismissSetupReview()
        }
    }
    function pressWhere(test) {
        for (const b of texts.footerTrailing || []) {
            if (test(b) && b.enabled) return press(b.role)
        }
    }

    background: Rectangle {
        radius: 10
        color: Appearance.window
        border.color: Qt.rgba(Appearance.windowText.r, Appearance.windowText.g, Appearance.windowText.b, 0.18)
    }

    Shortcut {
        sequence: "Escape"
        enabled: sheet.shown
        onActivated: sheet.pressWhere(b => b.isCancel)
    }
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: sheet.shown
        onActivated: sheet.pressWhere(b => b.isDefault)
    }

    contentItem: ColumnLayout {
        spacing: 14

        Label {
            objectName: "sheetTitle"
            text: sheet.texts.title || ""
            textFormat: Text.PlainText
            font.pixelSize: 18
            font.weight: Font.DemiBold
        }

        // loading and applying
        RowLayout {
            visible: sheet.phase === "loading" || sheet.phase === "applying"
            spacing: 8
            BusyIndicator {
                running: parent.visible
                Layout.preferredWidth: 22
                Layout.preferredHeight: 22
            }
            Label {
                text: sheet.phase === "applying" ? "Applying\u2026" : "Preparing the preview\u2026"
                textFormat: Text.PlainText
            }
        }

        // ready
        ReviewPlan {
            visible: sheet.phase === "ready"
            review: sheet.review
            texts: sheet.texts
            Layout.fillWidth: true
            Layout.fillHeight: true
        }

        // done
        ColumnLayout {
            visible: sheet.phase === "done"
            spacing: 12
            Layout.fillWidth: true
            SymbolLabel {
                objectName: "doneMessage"
                symbol: "checkmark.circle.fill"
                text: sheet.texts.doneMessage || ""
                color: SetupViewTexts.color("green", Appearance.dark)
                weight: Font.DemiBold
                Layout.fillWidth: true
            }
            RowLayout {
                visible: (sheet.texts.backupText || "") !== ""
                Layout.fillWidth: true
                SelectableLabel {
                    objectName: "backupPath"
                    text: sheet.texts.backupText || ""
                    font.pixelSize: 12
                    Layout.fillWidth: true
                }
                Button {
                    objectName: "showBackup"
                    text: "Show in Files"
                    font.pixelSize: 11
                    onClicked: App.revealInFiles(sheet.review.outcomeBackupPath)
                }
            }
            SymbolLabel {
                visible: (sheet.texts.afterNote || "") !== ""
                symbol: "info.circle"
                text: sheet.texts.afterNote || ""
                color: sheet.secondary
                Layout.fillWidth: true
            }
            Button {
                objectName: "sendTestEvent"
                visible: sheet.texts.offersTest === true
                text: sheet.testing ? "Sending\u2026" : "Send Test Event"
                enabled: !sheet.testing
                onClicked: App.sendTestEvent(sheet.review.provider)
            }
            TestEventResultLabel {
                objectName: "testEventResult"
                visible: sheet.texts.offersTest === true && sheet.testResult !== undefined
                succeeded: sheet.testResult ? sheet.testResult.succeeded : false
                message: sheet.testResult ? sheet.testResult.message : ""
                Layout.fillWidth: true
            }
        }

        // failed
        ColumnLayout {
            visible: sheet.phase === "failed"
            spacing: 10
            Layout.fillWidth: true
            SymbolLabel {
                objectName: "failure"
                symbol: "exclamationmark.triangle.fill"
                text: sheet.review.failure || ""
                color: SetupViewTexts.color("red", Appearance.dark)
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
            visible: sheet.phase !== "ready"
            Layout.fillHeight: true
        }

        RowLayout {
            Layout.fillWidth: true
            Button {
                objectName: "sheetButton-showFile"
                visible: sheet.texts.footerLeading !== undefined && sheet.texts.footerLeading !== null
                text: visible ? sheet.texts.footerLeading.title : ""
                enabled: visible && sheet.texts.footerLeading.enabled
                onClicked: sheet.press("showFile")
            }
            Item { Layout.fillWidth: true }
            // The buttons change with the phase, and the last ones go when the
            // review ends. A Row owns them: a layout only forgets a lost child
            // in its next polish, which a closed sheet never gets, and the
            // sheet's size (bound to the window's) would lay out the freed one.
            Row {
                spacing: 6
                Repeater {
                    model: sheet.texts.footerTrailing || []
                    delegate: DestructiveButton {
                        required property var modelData
                        objectName: "sheetButton-" + modelData.role
                        text: modelData.title
                        enabled: modelData.enabled
                        prominent: modelData.isDefault && !modelData.destructive
                        destructive: modelData.destructive
                        onClicked: sheet.press(modelData.role)
                    }
                }
            }
        }
    }
}

// The review while it is ready: what the action does, the helper program it
// copies, whether the settings file changes and the exact change, and what
// to do afterwards; scrolled when it is taller than the sheet.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Harkwell

ScrollView {
    id: plan
    // The integrations' open review.
    readonly property SetupReviewModel review: App.integrations.review
    readonly property color secondary: Appearance.secondaryText

    contentWidth: availableWidth
    clip: true
    ColumnLayout {
        width: plan.availableWidth
        spacing: 12
        Label {
            text: plan.review.intro
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: plan.secondary
            Layout.fillWidth: true
        }
        SymbolLabel {
            visible: plan.review.copiesHelper
            symbol: "doc.on.doc"
            text: plan.review.copyHelperText
            Layout.fillWidth: true
        }
        SymbolLabel {
            objectName: "planUnchanged"
            visible: plan.review.hasPlan && !plan.review.changesFile
            symbol: "checkmark.circle"
            text: plan.review.unchangedText
            Layout.fillWidth: true
        }
        SymbolLabel {
            visible: plan.review.changesFile
            symbol: "pencil"
            text: plan.review.changeTitle
            Layout.fillWidth: true
        }
        DiffView {
            visible: plan.review.changesFile
            lines: plan.review.diffLines
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
        }
        Label {
            visible: plan.review.changesFile
            text: plan.review.changeNote
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 12
            color: plan.secondary
            Layout.fillWidth: true
        }
        SymbolLabel {
            visible: plan.review.afterNote !== ""
            symbol: "info.circle"
            text: plan.review.afterNote
            color: plan.secondary
            Layout.fillWidth: true
        }
    }
}

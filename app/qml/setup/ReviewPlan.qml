// The review while it is ready: what the action does, the helper program it
// copies, whether the settings file changes and the exact change, and what
// to do afterwards; scrolled when it is taller than the sheet.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Harkwell

ScrollView {
    id: plan
    // The model's review and the sheet's texts for it.
    required property var review
    required property var texts
    readonly property color secondary: ViewTexts.secondaryColor(Appearance.dark)

    contentWidth: availableWidth
    clip: true
    ColumnLayout {
        width: plan.availableWidth
        spacing: 12
        Label {
            text: plan.texts.intro || ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: plan.secondary
            Layout.fillWidth: true
        }
        SymbolLabel {
            visible: plan.review.copiesHelper === true
            symbol: "doc.on.doc"
            text: plan.texts.copyHelperText || ""
            Layout.fillWidth: true
        }
        SymbolLabel {
            objectName: "planUnchanged"
            visible: plan.review.hasPlan === true && !plan.texts.changesFile
            symbol: "checkmark.circle"
            text: plan.texts.unchangedText || ""
            Layout.fillWidth: true
        }
        SymbolLabel {
            visible: plan.texts.changesFile === true
            symbol: "pencil"
            text: plan.texts.changeTitle || ""
            Layout.fillWidth: true
        }
        DiffView {
            visible: plan.texts.changesFile === true
            diff: plan.review.diff || ""
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
        }
        Label {
            visible: plan.texts.changesFile === true
            text: plan.texts.changeNote || ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 12
            color: plan.secondary
            Layout.fillWidth: true
        }
        SymbolLabel {
            visible: (plan.texts.afterNote || "") !== ""
            symbol: "info.circle"
            text: plan.texts.afterNote || ""
            color: plan.secondary
            Layout.fillWidth: true
        }
    }
}

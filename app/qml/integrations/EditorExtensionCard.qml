// The editors of the VS Code family installed here and whether each has the
// Harkwell extension, with a button that opens its page in the editor. Read
// when the card appears and each time the app becomes active again.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Harkwell

CardBox {
    id: editorCard
    objectName: "editorExtensionCard"
    readonly property QtObject editors: App.integrations.editors

    function refresh() { App.integrations.refreshEditors() }

    Component.onCompleted: refresh()
    Connections {
        target: Application
        function onStateChanged() {
            if (Application.state === Qt.ApplicationActive) editorCard.refresh()
        }
    }

    Label {
        text: "Editor terminals"
        textFormat: Text.PlainText
        font.pixelSize: 16
        font.weight: Font.DemiBold
    }
    Label {
        text: "To land in the exact integrated terminal in VS Code, Cursor or Windsurf, install the free Harkwell extension in each editor you run agents in. Without it, Jump to Terminal brings the editor forward. The extension records only each window's project folder and its terminals' process IDs, on this computer."
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Appearance.secondaryText
        Layout.fillWidth: true
    }
    Label {
        visible: editorRepeater.count === 0
        text: "No VS Code-based editor found on this computer."
        textFormat: Text.PlainText
        font.pixelSize: 12
    }
    // The editors found change with each look; a Column owns their rows.
    Column {
        id: editorRows
        visible: editorRepeater.count > 0
        Layout.fillWidth: true
        Repeater {
            id: editorRepeater
            model: editorCard.editors
            delegate: RowLayout {
                id: editorRow
                required property int index
                required property string name
                required property string bundleIdentifier
                required property bool hasExtension
                required property string installTitle
                required property string installToolTip
                objectName: "editorRow-" + bundleIdentifier
                width: editorRows.width
                Label {
                    text: editorRow.name
                    textFormat: Text.PlainText
                }
                Item { Layout.fillWidth: true }
                // At its own width, so it ends at the trailing edge as the
                // install button does (a layout would let it fill the row).
                SymbolLabel {
                    visible: editorRow.hasExtension
                    symbol: "checkmark.circle.fill"
                    text: "Extension installed"
                    color: SetupViewTexts.textColor("green", Appearance.textSurface)
                    wraps: false
                    Layout.fillWidth: false
                }
                Button {
                    objectName: "installExtension-" + editorRow.bundleIdentifier
                    visible: !editorRow.hasExtension
                    text: editorRow.installTitle
                    ToolTip.visible: hovered
                    ToolTip.text: editorRow.installToolTip
                    onClicked: App.integrations.openEditorExtensionPage(editorRow.index)
                }
            }
        }
    }
}

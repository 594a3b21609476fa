// The Diagnostics screen: the sanitized report (versions, counts and states,
// the hook program's last log lines) as selectable text, loaded when the
// screen opens, rebuilt on request and copied for a support request. The
// report is a snapshot: it changes only on Refresh or a new visit.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Harkwell

Item {
    id: screen
    objectName: "diagnosticsView"
    // Empty until the first report arrives; kept while a new one is built.
    property string report: ""

    function load() {
        App.diagnostics.refresh()
        report = App.diagnostics.report
    }
    // After the first frame, which says "Loading…".
    Timer {
        interval: 0
        running: true
        onTriggered: screen.load()
    }

    ScreenTitleBar {
        id: titleBar
        width: parent.width
        title: "Diagnostics"

        Button {
            objectName: "refreshDiagnostics"
            ToolTip.visible: hovered
            ToolTip.text: "Rebuild the diagnostics report"
            onClicked: screen.load()
            contentItem: RowLayout {
                spacing: 5
                Symbol {
                    name: "arrow.clockwise"
                    color: Appearance.buttonText
                    Layout.preferredWidth: 13
                    Layout.preferredHeight: 13
                }
                Label { text: "Refresh"; textFormat: Text.PlainText }
            }
        }
        Button {
            id: copyButton
            objectName: "copyDiagnostics"
            enabled: screen.report !== ""
            ToolTip.visible: hovered
            ToolTip.text: "Copy the report to the clipboard"
            onClicked: App.desktop.copyText(screen.report)
            contentItem: RowLayout {
                spacing: 5
                Symbol {
                    name: "doc.on.doc"
                    color: Appearance.buttonText
                    opacity: copyButton.enabled ? 1 : 0.4
                    Layout.preferredWidth: 13
                    Layout.preferredHeight: 13
                }
                Label {
                    text: "Copy Diagnostics"
                    textFormat: Text.PlainText
                    opacity: copyButton.enabled ? 1 : 0.4
                }
            }
        }
    }

    ColumnLayout {
        anchors.top: titleBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        spacing: 12

        Label {
            text: "Sanitized diagnostics contain versions, counts, and states only \u2014 no event payloads, prompts, or tokens."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Appearance.secondaryText
            Layout.fillWidth: true
        }
        Rectangle {
            radius: 6
            color: Qt.rgba(Appearance.windowText.r, Appearance.windowText.g, Appearance.windowText.b, 0.06)
            Layout.fillWidth: true
            Layout.fillHeight: true
            ScrollView {
                id: scroll
                anchors.fill: parent
                contentWidth: availableWidth
                clip: true
                SelectableLabel {
                    objectName: "diagnosticsReport"
                    width: scroll.availableWidth
                    padding: 8
                    text: screen.report === "" ? "Loading\u2026" : screen.report
                }
            }
        }
    }
}

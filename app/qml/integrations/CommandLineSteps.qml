// "Set up from the command line instead": a disclosure, closed at first,
// with the numbered steps and their commands in copyable boxes. The commands
// name the installed app's own harkwellctl and harkwell-hook.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Harkwell

ColumnLayout {
    id: steps
    // The agent's numbered steps: text, command, hasCommand.
    property QtObject rows
    property bool expanded: false

    spacing: 0

    AbstractButton {
        objectName: "disclosure"
        Layout.fillWidth: true
        onClicked: steps.expanded = !steps.expanded
        Accessible.role: Accessible.ButtonDropDown
        contentItem: RowLayout {
            spacing: 6
            Label {
                text: steps.expanded ? "\u25BE" : "\u25B8"
                textFormat: Text.PlainText
                Accessible.ignored: true
            }
            Label {
                text: "Set up from the command line instead"
                textFormat: Text.PlainText
                Layout.fillWidth: true
            }
        }
    }

    ColumnLayout {
        visible: steps.expanded
        spacing: 8
        Layout.fillWidth: true
        Layout.topMargin: 6

        Repeater {
            model: steps.expanded ? steps.rows : null
            delegate: ColumnLayout {
                id: step
                required property string text
                required property string command
                required property bool hasCommand
                spacing: 4
                Layout.fillWidth: true
                Label {
                    text: step.text
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                Rectangle {
                    visible: step.hasCommand
                    radius: 4
                    color: Qt.rgba(Appearance.windowText.r, Appearance.windowText.g, Appearance.windowText.b, 0.07)
                    implicitHeight: commandRow.implicitHeight + 12
                    Layout.fillWidth: true
                    RowLayout {
                        id: commandRow
                        anchors.fill: parent
                        anchors.margins: 6
                        SelectableLabel {
                            objectName: "command"
                            text: step.command
                            Layout.fillWidth: true
                        }
                        Button {
                            objectName: "copyCommand"
                            text: "Copy"
                            font.pixelSize: 11
                            onClicked: App.copyText(step.command)
                        }
                    }
                }
            }
        }
    }
}

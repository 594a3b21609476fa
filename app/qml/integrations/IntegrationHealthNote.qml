// Whether a set-up agent has delivered an event: waiting for the first one
// (with the set-up time), or silent past the grace period (with what to
// check). Takes no space otherwise.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Harkwell

ColumnLayout {
    id: note
    // Integrations.HealthKind and the note's texts, from the agent's row.
    property int kind: Integrations.None
    property string title
    property string lead
    property var tips: []
    readonly property bool waiting: kind === Integrations.Waiting
    readonly property bool silent: kind === Integrations.Silent
    readonly property color secondary: Appearance.secondaryText

    objectName: "healthNote"
    visible: waiting || silent
    spacing: 4

    SymbolLabel {
        visible: note.waiting
        symbol: "hourglass"
        text: note.waiting ? note.title : ""
        color: note.secondary
        pixelSize: 12
        Layout.fillWidth: true
    }
    SymbolLabel {
        visible: note.silent
        symbol: "exclamationmark.triangle.fill"
        symbolColor: SetupViewTexts.color("yellow", Appearance.dark)
        text: note.silent ? note.title : ""
        weight: Font.Medium
        pixelSize: 12
        Layout.fillWidth: true
    }
    Label {
        visible: note.silent
        text: note.lead
        textFormat: Text.PlainText
        color: note.secondary
        font.pixelSize: 12
    }
    // The tips come and go with the agent's health; a Column owns them.
    Column {
        id: tips
        visible: note.silent
        Layout.fillWidth: true
        Repeater {
            model: note.silent ? note.tips : []
            delegate: Label {
                required property string modelData
                width: tips.width
                text: modelData
                textFormat: Text.PlainText
                color: note.secondary
                font.pixelSize: 12
                wrapMode: Text.Wrap
            }
        }
    }
}

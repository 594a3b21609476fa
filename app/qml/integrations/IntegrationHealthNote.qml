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
    property var card: ({})
    readonly property var health: SetupViewTexts.healthNote(card, App.now)
    readonly property color secondary: ViewTexts.secondaryColor(Appearance.dark)

    objectName: "healthNote"
    visible: health.kind !== "none"
    spacing: 4

    SymbolLabel {
        visible: note.health.kind === "waiting"
        symbol: "hourglass"
        text: note.health.kind === "waiting" ? note.health.title : ""
        color: note.secondary
        pixelSize: 12
        Layout.fillWidth: true
    }
    SymbolLabel {
        visible: note.health.kind === "silent"
        symbol: "exclamationmark.triangle.fill"
        symbolColor: SetupViewTexts.color("yellow", Appearance.dark)
        text: note.health.kind === "silent" ? note.health.title : ""
        weight: Font.Medium
        pixelSize: 12
        Layout.fillWidth: true
    }
    Label {
        visible: note.health.kind === "silent"
        text: note.health.lead
        textFormat: Text.PlainText
        color: note.secondary
        font.pixelSize: 12
    }
    // The tips come and go with the agent's health; a Column owns them.
    Column {
        id: tips
        visible: note.health.kind === "silent"
        Layout.fillWidth: true
        Repeater {
            model: note.health.kind === "silent" ? note.health.tips : []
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

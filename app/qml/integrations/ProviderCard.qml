// One agent's card: detection and evidence, the hook settings file, the
// integration state and any error reading it, the last event, the health
// note, the set-up actions, the event coverage and the command-line steps.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Harkwell

CardBox {
    id: providerCard
    objectName: "providerCard-" + provider
    property string provider
    // This agent's entry of App.integrations.
    property var card: ({})
    readonly property bool detected: card.detectionState !== undefined
    readonly property color secondary: ViewTexts.secondaryColor(Appearance.dark)

    columnSpacing: 10

    RowLayout {
        Layout.fillWidth: true
        Label {
            text: providerCard.card.providerName || ""
            textFormat: Text.PlainText
            font.pixelSize: 16
            font.weight: Font.DemiBold
        }
        Item { Layout.fillWidth: true }
        Label {
            objectName: "detectionLabel"
            text: SetupViewTexts.detectionLabel(providerCard.card, App.isDetecting)
            textFormat: Text.PlainText
            color: providerCard.secondary
        }
    }

    // The lines change with each detection; a Column owns them (a layout
    // could lay out lines that are gone before its next polish).
    Column {
        id: evidence
        visible: providerCard.detected
        Layout.fillWidth: true
        Repeater {
            model: providerCard.detected ? providerCard.card.evidence : []
            delegate: SelectableLabel {
                required property string modelData
                width: evidence.width
                text: modelData
                color: providerCard.secondary
            }
        }
    }
    RowLayout {
        visible: providerCard.detected
        Layout.fillWidth: true
        SelectableLabel {
            text: "Hook config: " + (providerCard.card.configPath || "")
            Layout.fillWidth: true
        }
        Button {
            objectName: "copyPath"
            text: "Copy Path"
            font.pixelSize: 11
            onClicked: App.copyText(providerCard.card.configPath || "")
        }
    }

    RowLayout {
        spacing: 6
        Layout.fillWidth: true
        Label {
            text: "Integration:"
            textFormat: Text.PlainText
            color: providerCard.secondary
        }
        Label {
            objectName: "integrationText"
            text: SetupViewTexts.integrationText(providerCard.card)
            textFormat: Text.PlainText
            font.weight: Font.Medium
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }
    SymbolLabel {
        objectName: "integrationError"
        visible: providerCard.card.error !== undefined
        symbol: "exclamationmark.triangle"
        text: providerCard.card.error || ""
        color: SetupViewTexts.color("red", Appearance.dark)
        pixelSize: 11
        Layout.fillWidth: true
    }
    Label {
        text: "Last event received: " + SetupViewTexts.lastEventText(providerCard.card)
        textFormat: Text.PlainText
        font.pixelSize: 12
        Layout.fillWidth: true
        wrapMode: Text.Wrap
    }
    IntegrationHealthNote {
        card: providerCard.card
        Layout.fillWidth: true
    }
    SetupActionsRow {
        card: providerCard.card
        Layout.fillWidth: true
    }

    Divider { Layout.fillWidth: true }
    Label {
        text: "Event coverage"
        textFormat: Text.PlainText
        font.weight: Font.DemiBold
    }
    CoverageGrid {
        provider: providerCard.provider
        Layout.fillWidth: true
    }
    Divider { Layout.fillWidth: true }

    CommandLineSteps {
        objectName: "commandLineSteps"
        provider: providerCard.provider
        Layout.fillWidth: true
    }
}

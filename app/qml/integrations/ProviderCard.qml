// One agent's card: detection and evidence, the hook settings file, the
// integration state and any error reading it, the last event, the health
// note, the set-up actions, the event coverage and the command-line steps.
// A delegate of the integrations model: every value is one of its row's roles.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Harkwell

CardBox {
    id: providerCard
    objectName: "providerCard-" + provider
    required property int index
    required property string provider
    required property string providerName
    required property bool detected
    required property string detectionLabel
    required property var evidence
    required property string configPath
    required property string integrationText
    required property bool hasError
    required property string error
    required property string lastEventText
    required property int healthKind
    required property string healthTitle
    required property string healthLead
    required property var healthTips
    required property QtObject setupButtons
    required property QtObject restoreItems
    required property bool hasBackups
    required property string helperNote
    required property string missingHelperText
    required property bool hasTestResult
    required property bool testSucceeded
    required property string testMessage
    required property QtObject coverage
    required property QtObject setupSteps
    readonly property color secondary: Appearance.secondaryText

    columnSpacing: 10

    RowLayout {
        Layout.fillWidth: true
        Label {
            text: providerCard.providerName
            textFormat: Text.PlainText
            font.pixelSize: 16
            font.weight: Font.DemiBold
        }
        Item { Layout.fillWidth: true }
        Label {
            objectName: "detectionLabel"
            text: providerCard.detectionLabel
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
            model: providerCard.detected ? providerCard.evidence : []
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
            text: "Hook config: " + providerCard.configPath
            Layout.fillWidth: true
        }
        Button {
            objectName: "copyPath"
            text: "Copy Path"
            font.pixelSize: 11
            onClicked: App.desktop.copyText(providerCard.configPath)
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
            text: providerCard.integrationText
            textFormat: Text.PlainText
            font.weight: Font.Medium
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }
    SymbolLabel {
        objectName: "integrationError"
        visible: providerCard.hasError
        symbol: "exclamationmark.triangle"
        text: providerCard.error
        color: SetupViewTexts.textColor("red", Appearance.textSurface)
        pixelSize: 11
        Layout.fillWidth: true
    }
    Label {
        text: "Last event received: " + providerCard.lastEventText
        textFormat: Text.PlainText
        font.pixelSize: 12
        Layout.fillWidth: true
        wrapMode: Text.Wrap
    }
    IntegrationHealthNote {
        kind: providerCard.healthKind
        title: providerCard.healthTitle
        lead: providerCard.healthLead
        tips: providerCard.healthTips
        Layout.fillWidth: true
    }
    SetupActionsRow {
        row: providerCard.index
        buttons: providerCard.setupButtons
        restoreItems: providerCard.restoreItems
        hasBackups: providerCard.hasBackups
        helperNote: providerCard.helperNote
        missingHelper: providerCard.missingHelperText
        hasTestResult: providerCard.hasTestResult
        testSucceeded: providerCard.testSucceeded
        testMessage: providerCard.testMessage
        Layout.fillWidth: true
    }

    Divider { Layout.fillWidth: true }
    Label {
        text: "Event coverage"
        textFormat: Text.PlainText
        font.weight: Font.DemiBold
    }
    CoverageGrid {
        objectName: "coverageGrid"
        items: providerCard.coverage
        Layout.fillWidth: true
    }
    Divider { Layout.fillWidth: true }

    CommandLineSteps {
        objectName: "commandLineSteps"
        rows: providerCard.setupSteps
        Layout.fillWidth: true
    }
}

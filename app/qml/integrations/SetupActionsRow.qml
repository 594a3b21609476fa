// The set-up operations that fit the agent's state (Set Up, Repair,
// Uninstall, Send Test Event) and the restore menu, with notes about the
// hook program and the last test event. Each button only begins a review
// (which the review sheet shows) or starts the model's test event.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Harkwell

ColumnLayout {
    id: actions
    property var card: ({})
    readonly property string provider: card.provider || ""
    readonly property var buttons: SetupViewTexts.setupButtons(card, App.hasBundledHelper)
    readonly property var restoreItems: SetupViewTexts.restoreItems(card)
    readonly property string helperNote: SetupViewTexts.helperNote(card, App.helperStatus)
    readonly property string missingHelper: SetupViewTexts.missingHelperText(card, App.hasBundledHelper)
    readonly property color secondary: ViewTexts.secondaryColor(Appearance.dark)

    spacing: 8
    // Nothing to offer or say (no state known, no backup): no room taken.
    visible: buttons.length > 0 || restoreItems.length > 0 || helperNote !== "" || missingHelper !== ""
             || card.testMessage !== undefined

    RowLayout {
        spacing: 8
        // The buttons change with the agent's state; a Row owns them, so no
        // layout ever holds on to a button that is gone.
        Row {
            spacing: 8
            Repeater {
                model: actions.buttons
                delegate: PrimaryActionButton {
                    required property var modelData
                    objectName: "setupAction-" + modelData.action
                    text: modelData.title
                    prominent: modelData.prominent
                    enabled: modelData.enabled
                    onClicked: {
                        if (modelData.action === "test") App.sendTestEvent(actions.provider)
                        else App.beginSetup(modelData.action, actions.provider)
                    }
                }
            }
        }
        Button {
            id: restoreButton
            objectName: "restoreMenu"
            visible: actions.restoreItems.length > 0
            text: "Restore Backup"
            ToolTip.visible: hovered
            ToolTip.text: "Put back a copy of the settings file that Harkwell saved before changing it"
            onClicked: restoreMenu.open()
            Menu {
                id: restoreMenu
                objectName: "restoreMenuItems"
                y: restoreButton.height
                Repeater {
                    model: actions.restoreItems
                    delegate: MenuItem {
                        id: restoreItem
                        required property var modelData
                        text: restoreItem.modelData.label
                        onTriggered: App.beginRestore(actions.provider, restoreItem.modelData.path)
                    }
                }
            }
        }
    }
    Label {
        visible: actions.helperNote !== ""
        text: actions.helperNote
        textFormat: Text.PlainText
        font.pixelSize: 11
        color: actions.secondary
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    Label {
        visible: actions.missingHelper !== ""
        text: actions.missingHelper
        textFormat: Text.PlainText
        font.pixelSize: 11
        color: actions.secondary
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    TestEventResultLabel {
        objectName: "testEventResult"
        visible: actions.card.testMessage !== undefined
        succeeded: actions.card.testSucceeded === true
        message: actions.card.testMessage || ""
        Layout.fillWidth: true
    }
}

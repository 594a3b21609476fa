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
    // The agent's row of the integrations model and its values.
    property int row: -1
    property QtObject buttons
    property QtObject restoreItems
    property bool hasBackups: false
    property string helperNote
    property string missingHelper
    property bool hasTestResult: false
    property bool testSucceeded: false
    property string testMessage
    readonly property color secondary: Appearance.secondaryText

    spacing: 8
    // Nothing to offer or say (no state known, no backup): no room taken.
    visible: buttonRepeater.count > 0 || hasBackups || helperNote !== "" || missingHelper !== "" || hasTestResult

    RowLayout {
        spacing: 8
        // The buttons change with the agent's state; a Row owns them, so no
        // layout ever holds on to a button that is gone. Without buttons it
        // is out of the layout, so neither the width of the ones that went
        // nor the spacing after them pushes the restore menu in.
        Row {
            visible: buttonRepeater.count > 0
            spacing: 8
            Repeater {
                id: buttonRepeater
                model: actions.buttons
                delegate: PrimaryActionButton {
                    required property int index
                    // title, action, prominent, enabled (the last two are the button's own names)
                    required property var model
                    objectName: "setupAction-" + model.action
                    text: model.title
                    prominent: model.prominent
                    enabled: model.enabled
                    onClicked: App.integrations.pressSetupButton(actions.row, index)
                }
            }
        }
        Button {
            id: restoreButton
            objectName: "restoreMenu"
            visible: actions.hasBackups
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
                        required property int index
                        required property string label
                        text: label
                        onTriggered: App.integrations.beginRestore(actions.row, index)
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
        visible: actions.hasTestResult
        succeeded: actions.testSucceeded
        message: actions.testMessage
        Layout.fillWidth: true
    }
}

// One checklist row: the status icon, title, detail and optional note, and
// the action the caller puts in. The caller gives it its width; the text
// column takes what the icon and the action leave, so its height is known
// as soon as the row is made.
import QtQuick
import QtQuick.Controls
import Harkwell

Item {
    id: checklistRow
    property string title
    property string detail
    property string note
    // The status's symbol and its colour's name; a progress indicator while checking.
    property string symbol
    property string colourRole
    property bool checking: false
    property string accessibilityLabel
    default property alias action: actionArea.data
    readonly property color secondary: Appearance.secondaryText

    implicitHeight: Math.max(20, texts.implicitHeight, actionArea.height) + 20

    Item {
        id: icon
        width: 20
        height: 20
        anchors.verticalCenter: parent.verticalCenter
        Symbol {
            objectName: "statusIcon"
            anchors.fill: parent
            visible: !checklistRow.checking
            name: checklistRow.symbol
            color: SetupViewTexts.color(checklistRow.colourRole, Appearance.dark)
        }
        BusyIndicator {
            objectName: "checkingIndicator"
            anchors.fill: parent
            visible: checklistRow.checking
            running: visible
        }
    }
    Column {
        id: texts
        x: icon.width + 12
        width: checklistRow.width - x - (actionArea.width > 0 ? actionArea.width + 12 : 0)
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Accessible.role: Accessible.StaticText
        Accessible.name: checklistRow.accessibilityLabel
        Label {
            width: texts.width
            text: checklistRow.title
            textFormat: Text.PlainText
            font.weight: Font.Medium
            elide: Text.ElideRight
        }
        Label {
            width: texts.width
            text: checklistRow.detail
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: checklistRow.secondary
            wrapMode: Text.Wrap
        }
        Label {
            width: texts.width
            visible: checklistRow.note !== ""
            text: checklistRow.note
            textFormat: Text.PlainText
            font.pixelSize: 11
            color: SetupViewTexts.textColor("tertiary", Appearance.textSurface)
            wrapMode: Text.Wrap
        }
    }
    Row {
        id: actionArea
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
    }
}

// One checklist row: the status icon, title, detail and optional note, and
// the action the caller puts in.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Harkwell 1.0

RowLayout {
    id: checklistRow
    // {title, status, detail, note, accessibilityLabel}
    property var row: ({})
    default property alias action: actionArea.data
    readonly property color secondary: Views.secondaryColor(appearance.dark)

    spacing: 12
    Layout.topMargin: 10
    Layout.bottomMargin: 10

    Item {
        Layout.preferredWidth: 20
        Layout.preferredHeight: 20
        SetupSymbol {
            objectName: "statusIcon"
            anchors.fill: parent
            visible: checklistRow.row.status !== "checking"
            name: SetupViews.statusSymbol(checklistRow.row.status || "")
            color: SetupViews.color(SetupViews.statusColourRole(checklistRow.row.status || ""), appearance.dark)
        }
        BusyIndicator {
            objectName: "checkingIndicator"
            anchors.fill: parent
            visible: checklistRow.row.status === "checking"
            running: visible
        }
    }
    ColumnLayout {
        spacing: 2
        Layout.fillWidth: true
        Accessible.role: Accessible.StaticText
        Accessible.name: checklistRow.row.accessibilityLabel || ""
        Label {
            text: checklistRow.row.title || ""
            textFormat: Text.PlainText
            font.weight: Font.Medium
        }
        Label {
            text: checklistRow.row.detail || ""
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: checklistRow.secondary
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Label {
            visible: (checklistRow.row.note || "") !== ""
            text: checklistRow.row.note || ""
            textFormat: Text.PlainText
            font.pixelSize: 11
            color: SetupViews.color("tertiary", appearance.dark)
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }
    RowLayout {
        id: actionArea
    }
}

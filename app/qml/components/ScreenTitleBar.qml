// A screen's title (and, when it has one, its subtitle) with its toolbar
// controls at the trailing end.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Harkwell

ToolBar {
    id: bar
    property alias title: titleLabel.text
    property string subtitle
    default property alias tools: toolRow.data

    background: Rectangle {
        color: Appearance.window
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Qt.rgba(Appearance.windowText.r, Appearance.windowText.g, Appearance.windowText.b, 0.12)
        }
    }
    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 10
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 1
            Label {
                id: titleLabel
                objectName: "screenTitle"
                textFormat: Text.PlainText
                font.pixelSize: 15
                font.weight: Font.DemiBold
                Layout.fillWidth: true
                elide: Text.ElideRight
            }
            Label {
                objectName: "screenSubtitle"
                visible: bar.subtitle !== ""
                text: bar.subtitle
                textFormat: Text.PlainText
                color: Appearance.secondaryText
                font.pixelSize: 11
                Layout.fillWidth: true
                elide: Text.ElideRight
            }
        }
        RowLayout {
            id: toolRow
            spacing: 6
        }
    }
}

// A screen's title with its toolbar buttons at the trailing end.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

ToolBar {
    id: bar
    property alias title: titleLabel.text
    default property alias tools: toolRow.data

    background: Rectangle {
        color: appearance.window
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Qt.rgba(appearance.windowText.r, appearance.windowText.g, appearance.windowText.b, 0.12)
        }
    }
    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 10
        Label {
            id: titleLabel
            objectName: "screenTitle"
            textFormat: Text.PlainText
            font.pixelSize: 15
            font.weight: Font.DemiBold
            Layout.fillWidth: true
            elide: Text.ElideRight
        }
        RowLayout {
            id: toolRow
            spacing: 6
        }
    }
}

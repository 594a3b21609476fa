// The top of a screen, where a toolbar carries its title and subtitle: the
// two texts at the leading edge, the screen's own controls (the default
// children) at the trailing edge.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Harkwell 1.0

Rectangle {
    id: header
    property string title
    property string subtitle
    default property alias trailing: controls.data

    implicitHeight: 52
    color: appearance.window

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 12
        spacing: 12
        Column {
            Layout.alignment: Qt.AlignVCenter
            spacing: 1
            Label {
                objectName: "screenTitle"
                text: header.title
                textFormat: Text.PlainText
                font.pixelSize: 15
                font.weight: Font.DemiBold
            }
            Label {
                objectName: "screenSubtitle"
                text: header.subtitle
                textFormat: Text.PlainText
                color: Views.secondaryColor(appearance.dark)
                font.pixelSize: 11
            }
        }
        Item { Layout.fillWidth: true }
        RowLayout {
            id: controls
            Layout.alignment: Qt.AlignVCenter
            spacing: 8
        }
    }
    Divider {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }
}

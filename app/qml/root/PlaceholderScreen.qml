// Shown for a section whose screen is not part of this build yet.
import QtQuick
import QtQuick.Controls
import "../components"

Item {
    id: placeholder
    property string title

    Column {
        anchors.centerIn: parent
        spacing: 14
        BrandLockup {
            anchors.horizontalCenter: parent.horizontalCenter
            markSize: 40
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: placeholder.title
            textFormat: Text.PlainText
            font.pixelSize: 17
            font.weight: Font.DemiBold
        }
    }
}

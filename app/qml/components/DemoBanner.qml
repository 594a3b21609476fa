// Tells the user that the sessions on screen are samples, while a demo runs;
// otherwise draws nothing and takes no space.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Harkwell

Rectangle {
    id: banner
    objectName: "demoBanner"
    visible: App.sessions.demoActive
    implicitHeight: visible ? content.implicitHeight + 24 : 0
    color: Qt.rgba(Appearance.highlight.r, Appearance.highlight.g, Appearance.highlight.b, 0.08)

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 12
        spacing: 10
        Symbol {
            Layout.preferredWidth: 18
            Layout.preferredHeight: 18
            name: "eye"
            color: Appearance.highlight
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                text: "You're exploring demo data"
                textFormat: Text.PlainText
                font.pixelSize: 13
                font.weight: Font.DemiBold
            }
            Label {
                Layout.fillWidth: true
                text: "These sessions are samples. Real ones are still recorded and still notify you, and come back when you exit the demo or close this window."
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                maximumLineCount: 3
                elide: Text.ElideRight
                color: Appearance.secondaryText
                font.pixelSize: 12
            }
        }
        Button {
            text: "Exit Demo"
            onClicked: App.exitDemo()
        }
    }
}

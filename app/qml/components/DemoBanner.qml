// Tells the user that the sessions on screen are samples, while a demo runs;
// otherwise draws nothing and takes no space.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Harkwell 1.0

Rectangle {
    id: banner
    objectName: "demoBanner"
    visible: app.demoActive
    implicitHeight: visible ? content.implicitHeight + 24 : 0
    color: Qt.rgba(appearance.highlight.r, appearance.highlight.g, appearance.highlight.b, 0.08)

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 12
        spacing: 10
        SetupSymbol {
            Layout.preferredWidth: 18
            Layout.preferredHeight: 18
            name: "eye"
            color: appearance.highlight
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
                color: Views.secondaryColor(appearance.dark)
                font.pixelSize: 12
            }
        }
        Button {
            text: "Exit Demo"
            onClicked: app.exitDemo()
        }
    }
}

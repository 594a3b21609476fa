// The mark beside the two-part wordmark "Hark" + "well".
import QtQuick
import Harkwell

Row {
    id: lockup
    property real markSize: 26
    // The wordmark's second half follows the appearance it is drawn in.
    property bool dark: Appearance.dark
    property color primaryColor: Appearance.windowText

    spacing: markSize * 0.36
    Accessible.role: Accessible.Heading
    Accessible.name: "Harkwell"

    BrandMark {
        size: lockup.markSize
        cornerRatio: 0.27
        bold: false
        anchors.verticalCenter: parent.verticalCenter
    }
    Row {
        anchors.verticalCenter: parent.verticalCenter
        Accessible.ignored: true
        Text {
            text: "Hark"
            textFormat: Text.PlainText
            color: lockup.primaryColor
            font.pixelSize: Math.round(lockup.markSize * 0.64)
            font.weight: Font.DemiBold
        }
        Text {
            text: "well"
            textFormat: Text.PlainText
            color: ViewTexts.accentText(lockup.dark)
            font.pixelSize: Math.round(lockup.markSize * 0.64)
            font.weight: Font.DemiBold
        }
    }
}

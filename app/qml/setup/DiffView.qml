// A planned settings-file change, line by line: removed lines red on a faint
// red band, added lines green on a faint green band (both dark or light enough
// to read well on their band), unchanged lines plain,
// "⋯" at the start of each hunk. Long lines wrap; the block is
// 120 to 200 high and scrolls; each line can be selected and copied.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Harkwell

Rectangle {
    id: diffView
    objectName: "diffView"
    // The review's diff lines: text, kind (a name), isAdded, isRemoved, isSkipped.
    property QtObject lines
    readonly property bool dark: Appearance.dark
    // The block over the sheet, and each band over the block: what a line's
    // text is drawn on.
    readonly property color blockColor: Qt.rgba(Appearance.windowText.r, Appearance.windowText.g, Appearance.windowText.b, 0.06)
    readonly property color block: ViewTexts.over(blockColor, Appearance.window)
    readonly property color addedBand: Qt.rgba(0.2, 0.78, 0.35, 0.1)
    readonly property color removedBand: Qt.rgba(1.0, 0.23, 0.19, 0.1)
    // Green and red as dark (or light) as it takes to read on their bands:
    // 5.5:1, so the thin strokes of small monospaced text still reach 4.5:1.
    readonly property color addedText: ViewTexts.readableText(SetupViewTexts.color("green", dark), ViewTexts.over(addedBand, block), 5.5)
    readonly property color removedText: ViewTexts.readableText(SetupViewTexts.color("red", dark), ViewTexts.over(removedBand, block), 5.5)

    implicitHeight: Math.max(120, Math.min(200, rows.implicitHeight + 12))
    radius: 6
    color: blockColor
    Accessible.role: Accessible.StaticText
    Accessible.name: "Preview of the change"

    ScrollView {
        id: scroll
        anchors.fill: parent
        anchors.topMargin: 6
        anchors.bottomMargin: 6
        contentWidth: availableWidth
        ScrollBar.vertical.policy: ScrollBar.AsNeeded
        clip: true

        Column {
            id: rows
            width: scroll.availableWidth
            spacing: 0
            Repeater {
                model: diffView.lines
                delegate: Rectangle {
                    id: band
                    required property string text
                    required property string kind
                    required property bool isAdded
                    required property bool isRemoved
                    required property bool isSkipped
                    width: rows.width
                    height: line.implicitHeight
                    color: isAdded ? diffView.addedBand : isRemoved ? diffView.removedBand : "transparent"
                    TextEdit {
                        id: line
                        objectName: "diffLine-" + band.kind
                        x: 6
                        width: parent.width - 12
                        text: band.text
                        readOnly: true
                        selectByMouse: true
                        textFormat: TextEdit.PlainText
                        wrapMode: TextEdit.WrapAnywhere
                        font.family: "monospace"
                        font.pixelSize: 11
                        selectionColor: Appearance.highlight
                        selectedTextColor: Appearance.highlightedText
                        color: band.isSkipped ? Appearance.secondaryText
                             : band.isAdded ? diffView.addedText
                             : band.isRemoved ? diffView.removedText
                             : Appearance.windowText
                    }
                }
            }
        }
    }
}

// The count on a sidebar row, on a faint capsule; on the selected row in the
// row's highlighted-text colour, as every text there, on a darker capsule.
import QtQuick
import QtQuick.Controls
import Harkwell

Rectangle {
    id: badge
    property int count
    property bool inSelection: false

    implicitWidth: Math.max(20, label.implicitWidth + 10)
    implicitHeight: 16
    radius: 8
    color: inSelection ? Qt.rgba(0, 0, 0, 0.2) : ViewTexts.tint(Appearance.windowText)

    Label {
        id: label
        anchors.centerIn: parent
        text: String(badge.count)
        textFormat: Text.PlainText
        font.pixelSize: 11
        font.weight: Font.DemiBold
        color: badge.inSelection ? Appearance.highlightedText : Appearance.windowText
    }
}

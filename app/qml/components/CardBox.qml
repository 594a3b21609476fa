// A titled-less group box: a rounded, faintly filled panel whose content is
// one column that takes the full width.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

Pane {
    id: card
    default property alias cardContent: column.data
    property alias columnSpacing: column.spacing

    padding: 14
    background: Rectangle {
        radius: 8
        color: Qt.rgba(appearance.windowText.r, appearance.windowText.g, appearance.windowText.b, 0.045)
        border.color: Qt.rgba(appearance.windowText.r, appearance.windowText.g, appearance.windowText.b, 0.10)
    }

    ColumnLayout {
        id: column
        width: card.availableWidth
        spacing: 10
    }
}

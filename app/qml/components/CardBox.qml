// A titled-less group box: a rounded, faintly filled panel whose content is
// one column that takes the full width.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Harkwell

Pane {
    id: card
    default property alias cardContent: column.data
    property alias columnSpacing: column.spacing

    padding: 14
    background: Rectangle {
        radius: 8
        color: Appearance.card
        border.color: Appearance.cardBorder
    }

    ColumnLayout {
        id: column
        width: card.availableWidth
        spacing: 10
    }
}

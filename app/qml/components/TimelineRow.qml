// One stored event on one line: its time, the agent's event name with its
// details, its category and channel, and what it did to its session. In a
// narrow row its texts wrap rather than being cut or elided, none narrower
// than its longest word.
import QtQuick
import QtQuick.Layouts
import Harkwell

RowLayout {
    id: row
    objectName: "timelineRow"
    // The event's texts: in a list, its rows' roles of the same names.
    required property string timeText
    required property string eventType
    required property var detailText       // absent without details
    required property string categoryLine
    required property string effectText
    required property int effectStatus  // a Sessions.Status
    required property bool effectColoured
    readonly property color secondary: Appearance.secondaryText

    function spoken(parts) { return parts.filter(t => t !== "").join(", ") }
    // The longest word, an arrow counted with the word after it (an arrow
    // alone at a line's end says nothing).
    function longestWord(text) {
        return text.replace(/\u2192 /g, "\u2192\u00a0").split(" ").reduce((a, b) => b.length > a.length ? b : a, "")
    }

    spacing: 8
    Accessible.role: Accessible.StaticText
    Accessible.name: spoken([timeText, eventType, detailText || "", categoryLine, effectText])

    Text {
        Layout.preferredWidth: 80
        Layout.minimumWidth: 80
        Layout.maximumWidth: 80
        Layout.alignment: Qt.AlignTop
        topPadding: 2
        text: row.timeText
        textFormat: Text.PlainText
        color: row.secondary
        font.pixelSize: 11
        elide: Text.ElideRight
    }
    ColumnLayout {
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignTop
        spacing: 1
        // The event type with its details beside it; details that do not
        // fit there go onto the next line, and a text wider than the row
        // wraps itself. Placed by bindings, so the row has its height as
        // soon as it has its width.
        Item {
            id: firstLine
            readonly property bool besides: !detail.visible
                || eventType.width + 4 + detail.implicitWidth <= width
            Layout.fillWidth: true
            Layout.minimumWidth: Math.ceil(Math.max(eventTypeWord.advanceWidth, detailWord.advanceWidth))
            implicitWidth: eventType.implicitWidth + (detail.visible ? 4 + detail.implicitWidth : 0)
            implicitHeight: !detail.visible ? eventType.height
                          : besides ? Math.max(eventType.height, detail.height)
                          : eventType.height + detail.height
            Text {
                id: eventType
                objectName: "eventTypeText"
                width: Math.min(implicitWidth, firstLine.width)
                text: row.eventType
                textFormat: Text.PlainText
                color: Appearance.windowText
                font.pixelSize: 12
                font.weight: Font.Medium
                wrapMode: Text.Wrap
            }
            Text {
                id: detail
                objectName: "detailText"
                visible: row.detailText !== undefined && row.detailText !== null
                x: firstLine.besides ? eventType.width + 4 : 0
                y: firstLine.besides ? 0 : eventType.height
                width: Math.min(implicitWidth, firstLine.width)
                // Beside the event type, centred on its first line.
                topPadding: firstLine.besides ? Math.max(0, (eventTypeLine.height - detailLine.height) / 2) : 0
                text: visible ? row.detailText : ""
                textFormat: Text.PlainText
                color: row.secondary
                font.pixelSize: 11
                wrapMode: Text.Wrap
            }
        }
        Text {
            id: category
            objectName: "categoryLine"
            Layout.fillWidth: true
            Layout.minimumWidth: Math.ceil(categoryWord.advanceWidth)
            text: row.categoryLine
            textFormat: Text.PlainText
            color: row.secondary
            font.pixelSize: 11
            wrapMode: Text.WordWrap
        }
    }
    EventEffectText {
        id: effect
        objectName: "effectText"
        // Up to its one-line width at the trailing edge (a layout keeps an
        // item that does not fill at that width, however narrow the row).
        Layout.fillWidth: true
        Layout.maximumWidth: Math.ceil(implicitWidth)
        Layout.minimumWidth: Math.ceil(effectWord.advanceWidth)
        Layout.alignment: Qt.AlignTop
        topPadding: 2
        effectText: row.effectText
        statusAfter: row.effectStatus
        coloured: row.effectColoured
        font.pixelSize: 11
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignRight
    }
    FontMetrics {
        id: eventTypeLine
        font: eventType.font
    }
    FontMetrics {
        id: detailLine
        font: detail.font
    }
    TextMetrics {
        id: eventTypeWord
        font: eventType.font
        text: row.longestWord(row.eventType)
    }
    TextMetrics {
        id: detailWord
        font: detail.font
        text: detail.visible ? row.longestWord(detail.text) : ""
    }
    TextMetrics {
        id: categoryWord
        font: category.font
        text: row.longestWord(row.categoryLine)
    }
    TextMetrics {
        id: effectWord
        font: effect.font
        text: row.longestWord(row.effectText)
    }
}

// One stored event on one line: its time, the agent's event name with its
// details, its category and channel, and what it did to its session. In a
// narrow row its texts wrap rather than being cut or elided. The time and
// the effect keep their places at the row's ends whatever the texts between
// them hold (an agent's tool name is one word of 120 characters and more, its
// event name whatever it sends): those texts take the room that is left.
//
// Placed by bindings rather than by a layout: the effect's width follows the
// row's own width, which a layout would not lay out again when it changes
// inside another layout's pass.
import QtQuick
import Harkwell

Item {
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
    readonly property real spacing: 8

    function spoken(parts) { return parts.filter(t => t !== "").join(", ") }
    // How wide `text` is drawn on one line in the font of `metrics`. A text
    // item reports a pixel more than the font's advance for some texts, and
    // one that breaks a word reports another implicit width at each width
    // it is given, so the font measures and a pixel is added.
    function oneLine(metrics, text) { return Math.ceil(metrics.advanceWidth(text)) + 1 }
    // The same for each word, an arrow counted with the word after it (an
    // arrow alone at a line's end says nothing).
    function wordWidths(metrics, text) {
        return text.replace(/\u2192 /g, "\u2192\u00a0").split(" ").map(word => oneLine(metrics, word))
    }

    // The effect takes its one line while the widest word of the texts
    // between that can fit beside it still does, and wraps down to its own
    // widest word to make room for one. A word too wide for the room left
    // then is broken inside itself instead: it gives the effect nothing.
    // The words are measured once per event, not at every width.
    readonly property real room: width - time.width - 2 * spacing
    readonly property real effectOneLine: oneLine(effectFont, row.effectText)
    readonly property real effectNarrowest: Math.max(0, ...wordWidths(effectFont, row.effectText))
    readonly property var middleWords: wordWidths(eventTypeFont, row.eventType)
        .concat(detail.visible ? wordWidths(detailFont, detail.text) : [])
        .concat(wordWidths(categoryFont, row.categoryLine))
    readonly property real effectWidth: {
        const want = Math.max(0, ...middleWords.filter(w => w <= room - effectNarrowest))
        return Math.max(effectNarrowest, Math.min(effectOneLine, room - want))
    }

    implicitWidth: time.width + spacing + Math.max(firstLine.implicitWidth, oneLine(categoryFont, row.categoryLine))
                   + spacing + effectOneLine
    implicitHeight: Math.max(time.height, middle.height, effect.height)
    // Qualified: inside the row, `eventType` names the text item.
    Accessible.role: Accessible.StaticText
    Accessible.name: spoken([row.timeText, row.eventType, row.detailText || "", row.categoryLine, row.effectText])

    Text {
        id: time
        objectName: "timeText"
        width: 80
        topPadding: 2
        text: row.timeText
        textFormat: Text.PlainText
        color: row.secondary
        font.pixelSize: 11
        elide: Text.ElideRight
    }
    // The event type with its details beside it, the category line under
    // them; details that do not fit beside the type go onto the next line,
    // and a text wider than the row wraps itself. Placed by bindings, not by
    // a positioner, which sets its height in a later pass: a list lays out
    // again whenever a row changes height after it placed it.
    Item {
        id: middle
        x: time.width + row.spacing
        width: Math.max(0, row.width - x - row.spacing - effect.width)
        height: category.y + category.height
        Item {
            id: firstLine
            readonly property real eventTypeOneLine: row.oneLine(eventTypeFont, row.eventType)
            readonly property real detailOneLine: detail.visible ? row.oneLine(detailFont, detail.text) : 0
            readonly property bool besides: !detail.visible
                || eventType.width + 4 + detailOneLine <= width
            width: middle.width
            implicitWidth: eventTypeOneLine + (detail.visible ? 4 + detailOneLine : 0)
            height: !detail.visible ? eventType.height
                  : besides ? Math.max(eventType.height, detail.height)
                  : eventType.height + detail.height
            Text {
                id: eventType
                objectName: "eventTypeText"
                width: Math.min(firstLine.eventTypeOneLine, firstLine.width)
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
                width: Math.min(firstLine.detailOneLine, firstLine.width)
                // Beside the event type, centred on its first line.
                topPadding: firstLine.besides ? Math.max(0, (eventTypeFont.height - detailFont.height) / 2) : 0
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
            y: firstLine.height + 1
            width: middle.width
            text: row.categoryLine
            textFormat: Text.PlainText
            color: row.secondary
            font.pixelSize: 11
            wrapMode: Text.Wrap
        }
    }
    EventEffectText {
        id: effect
        objectName: "effectText"
        x: row.width - width
        width: row.effectWidth
        topPadding: 2
        effectText: row.effectText
        statusAfter: row.effectStatus
        coloured: row.effectColoured
        font.pixelSize: 11
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignRight
    }
    FontMetrics {
        id: eventTypeFont
        font: eventType.font
    }
    FontMetrics {
        id: detailFont
        font: detail.font
    }
    FontMetrics {
        id: categoryFont
        font: category.font
    }
    FontMetrics {
        id: effectFont
        font: effect.font
    }
}

// Two panes side by side; dragging the divider sets the leading pane's width,
// which is kept in the app's settings under `key`. The shown width follows
// the window within the two minimums; resizing the window never changes the
// stored width, only a drag does.
import QtQuick
import Harkwell

Item {
    id: split
    property Item leading
    property Item trailing
    property string key
    property real defaultWidth: 420
    property real leadingMinimum: 340
    property real trailingMinimum: 360
    // The leading pane's width when the current drag began; absent while idle.
    property var dragStartWidth: undefined

    readonly property real shownWidth: SessionViewTexts.splitWidth(width, stored.value, leadingMinimum, trailingMinimum)

    StoredWidth {
        id: stored
        model: App
        key: split.key
        defaultValue: split.defaultWidth
    }

    function place(pane, holder) {
        if (!pane) return
        pane.parent = holder
        pane.anchors.fill = holder
    }
    onLeadingChanged: place(leading, leadingPane)
    onTrailingChanged: place(trailing, trailingPane)
    Component.onCompleted: {
        place(leading, leadingPane)
        place(trailing, trailingPane)
    }

    Item {
        id: leadingPane
        objectName: "splitLeadingPane"
        x: 0
        width: split.shownWidth
        height: split.height
        clip: true
    }
    Divider {
        id: divider
        x: split.shownWidth
        width: 1
        height: split.height
    }
    Item {
        id: trailingPane
        objectName: "splitTrailingPane"
        x: split.shownWidth + 1
        width: Math.max(0, split.width - x)
        height: split.height
        clip: true
    }

    // The handle: 9 points wide over the 1-point divider.
    MouseArea {
        id: handle
        objectName: "splitHandle"
        x: split.shownWidth - 4
        width: 9
        height: split.height
        cursorShape: Qt.SplitHCursor
        preventStealing: true
        property real pressX: 0
        onPressed: (mouse) => {
            pressX = mapToGlobal(mouse.x, 0).x
            split.dragStartWidth = undefined
        }
        onPositionChanged: (mouse) => {
            const translation = mapToGlobal(mouse.x, 0).x - pressX
            if (split.dragStartWidth === undefined) {
                if (Math.abs(translation) < 1) return
                split.dragStartWidth = split.shownWidth
            }
            stored.value = SessionViewTexts.splitWidth(split.width, split.dragStartWidth + translation,
                                                   split.leadingMinimum, split.trailingMinimum)
        }
        onReleased: split.dragStartWidth = undefined
        onCanceled: split.dragStartWidth = undefined
    }
}

// The keyboard focus, drawn around whichever control of the window holds it,
// however it got there (Tab, a click, a closed sheet handing it back): a
// ring in the focus colour just outside the control, apart from its face by
// a gap, so it reads at 3:1 or better against the surface around it whatever
// the face shows (a ticked box, a switch that is on, a chosen segment). A
// list draws the focus on its own chosen row instead.
//
// The frame lies over the whole window, above its sheets, and follows the
// control as it moves (a scrolled view, a layout that changed): it is placed
// again before each frame is drawn. Only what the clipping views above the
// control let through is drawn.
import QtQuick
import Harkwell

Item {
    id: frame
    // The window's item with the active focus.
    property Item target: null

    // Whether the frame draws the focus of `item`: a control Tab reaches,
    // not a list (a list hands its focus to its current item and draws it on
    // its chosen row itself).
    function draws(item: Item): bool {
        if (item === null || !item.activeFocusOnTab || item instanceof Flickable) return false
        const view = item.parent ? item.parent.parent as ListView : null
        return view === null || view.currentItem !== item
    }

    z: 1000000
    clip: true
    visible: false

    function place() {
        const item = frame.target
        const on = frame.draws(item) && item.visible && item.width > 0 && item.height > 0 && frame.parent !== null
        frame.visible = on
        if (!on) return
        // What the clipping views above the control show of the window.
        let left = 0, top = 0, right = frame.parent.width, bottom = frame.parent.height
        for (let up = item.parent; up; up = up.parent) {
            if (!up.clip) continue
            const r = up.mapToItem(frame.parent, 0, 0, up.width, up.height)
            left = Math.max(left, r.x)
            top = Math.max(top, r.y)
            right = Math.min(right, r.x + r.width)
            bottom = Math.min(bottom, r.y + r.height)
        }
        frame.x = left
        frame.y = top
        frame.width = Math.max(0, right - left)
        frame.height = Math.max(0, bottom - top)
        const at = item.mapToItem(frame.parent, 0, 0, item.width, item.height)
        ring.x = Math.round(at.x) - ring.outset - left
        ring.y = Math.round(at.y) - ring.outset - top
        ring.width = Math.round(at.width) + 2 * ring.outset
        ring.height = Math.round(at.height) + 2 * ring.outset
    }
    onTargetChanged: place()

    Rectangle {
        id: ring
        // Outside the control: its edge, a one-pixel gap of the surface, then the ring.
        readonly property int outset: 3
        radius: 5
        color: "transparent"
        border.width: 2
        border.color: Appearance.focusRing
    }
}

// A window of the app in the app's appearance: its palette follows the
// appearance setting at once. The keyboard focus is drawn wherever it is
// (FocusFrame), and a control that Tab brings the focus to is scrolled into
// view.
//
// The text colours are given per colour group. A colour set for the whole
// palette is written into every group, and in which order the bindings of the
// whole palette and of its disabled group run (at start and on every change
// of appearance) is not defined: the disabled colours were overwritten and a
// disabled control looked enabled.
import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Harkwell

ApplicationWindow {
    id: appWindow

    onActiveFocusItemChanged: if (activeFocusItem) appWindow.reveal(activeFocusItem)

    FocusFrame {
        id: focusFrame
        parent: Overlay.overlay
        target: appWindow.activeFocusItem
    }
    onAfterAnimating: focusFrame.place()

    // Scrolls the view that holds a control taking the focus until all of
    // it is seen: only what Tab reaches, and not on a click, which lands on
    // what is seen already (a text being selected stays put). A list view
    // places its rows, header and footer anew as it scrolls, so the place is
    // measured again until it holds.
    function reveal(item: Item) {
        const control = item as T.Control
        if (!item.activeFocusOnTab || (control && control.focusReason === Qt.MouseFocusReason)) return
        let view = null
        for (let up = item.parent; up && !view; up = up.parent) view = up as Flickable
        if (!view) return
        for (let pass = 0; pass < 4; ++pass) {
            const r = item.mapToItem(view.contentItem, 0, 0, item.width, item.height)
            let y = view.contentY
            if (r.y + r.height > y + view.height) y = r.y + r.height - view.height
            if (r.y < y) y = r.y
            y = Math.max(view.originY, Math.min(y, view.originY + view.contentHeight - view.height))
            if (Math.abs(y - view.contentY) < 0.5) return
            view.contentY = y
        }
    }

    palette {
        window: Appearance.window
        base: Appearance.base
        alternateBase: Appearance.alternateBase
        placeholderText: Appearance.placeholderText
        button: Appearance.button
        brightText: Appearance.brightText
        highlight: Appearance.highlight
        highlightedText: Appearance.highlightedText
        link: Appearance.link
        toolTipBase: Appearance.toolTipBase
        toolTipText: Appearance.toolTipText
        light: Appearance.light
        midlight: Appearance.midlight
        mid: Appearance.mid
        shadow: Appearance.shadow
        dark: Appearance.darkShade
        active {
            windowText: Appearance.windowText
            text: Appearance.text
            buttonText: Appearance.buttonText
        }
        inactive {
            windowText: Appearance.windowText
            text: Appearance.text
            buttonText: Appearance.buttonText
        }
        disabled {
            windowText: Appearance.disabledText
            text: Appearance.disabledText
            buttonText: Appearance.disabledText
        }
    }
}

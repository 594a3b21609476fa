// A window of the app in the app's appearance: its palette follows the
// appearance setting at once.
//
// The text colours are given per colour group. A colour set for the whole
// palette is written into every group, and in which order the bindings of the
// whole palette and of its disabled group run (at start and on every change
// of appearance) is not defined: the disabled colours were overwritten and a
// disabled control looked enabled.
import QtQuick
import QtQuick.Controls
import Harkwell

ApplicationWindow {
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

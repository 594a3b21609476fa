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

ApplicationWindow {
    palette {
        window: appearance.window
        base: appearance.base
        alternateBase: appearance.alternateBase
        placeholderText: appearance.placeholderText
        button: appearance.button
        brightText: appearance.brightText
        highlight: appearance.highlight
        highlightedText: appearance.highlightedText
        link: appearance.link
        toolTipBase: appearance.toolTipBase
        toolTipText: appearance.toolTipText
        light: appearance.light
        midlight: appearance.midlight
        mid: appearance.mid
        shadow: appearance.shadow
        dark: appearance.darkShade
        active {
            windowText: appearance.windowText
            text: appearance.text
            buttonText: appearance.buttonText
        }
        inactive {
            windowText: appearance.windowText
            text: appearance.text
            buttonText: appearance.buttonText
        }
        disabled {
            windowText: appearance.disabledText
            text: appearance.disabledText
            buttonText: appearance.disabledText
        }
    }
}

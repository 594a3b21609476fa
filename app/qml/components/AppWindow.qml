// A window of the app in the app's appearance: its palette follows the
// appearance setting at once.
import QtQuick
import QtQuick.Controls

ApplicationWindow {
    palette {
        window: appearance.window
        windowText: appearance.windowText
        base: appearance.base
        alternateBase: appearance.alternateBase
        text: appearance.text
        placeholderText: appearance.placeholderText
        button: appearance.button
        buttonText: appearance.buttonText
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
        disabled {
            windowText: appearance.disabledText
            text: appearance.disabledText
            buttonText: appearance.disabledText
        }
    }
}

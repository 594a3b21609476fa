// The look of a screen's main call to action: the style's prominent
// (highlighted) button, nothing of its own.
import QtQuick
import QtQuick.Controls

Button {
    highlighted: true
}

// Asks before history is deleted: the question as title, an explanation, one
// destructive action and Cancel. Closing it by any means asks nothing more.
import QtQuick
import QtQuick.Controls
import Harkwell

Dialog {
    id: dialog
    property string message
    property string actionText
    signal confirmed()

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 420
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.25) }

    // The message wraps to the dialog's width; its unwrapped width must not
    // feed back into the dialog's size. (No id in here: Controls defer
    // building the content, and an id would undo that.)
    contentItem: Item {
        implicitHeight: childrenRect.height
        Label {
            width: parent.width
            text: dialog.message
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            color: Appearance.secondaryText
            font.pixelSize: 12
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "confirmationCancel"
            text: "Cancel"
            DialogButtonBox.buttonRole: Dialog.RejectRole
        }
        DestructiveButton {
            objectName: "confirmationAction"
            text: dialog.actionText
            DialogButtonBox.buttonRole: Dialog.AcceptRole
        }
    }
    onAccepted: dialog.confirmed()
}

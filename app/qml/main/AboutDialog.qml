// "About Harkwell" from the app menu: the brand, the version and what it does.
import QtQuick
import QtQuick.Controls
import Harkwell

Dialog {
    objectName: "aboutDialog"
    title: "About Harkwell"
    modal: true
    standardButtons: Dialog.Ok

    Column {
        spacing: 10
        BrandLockup {
            markSize: 40
        }
        Label {
            text: "Version " + App.appVersion
            textFormat: Text.PlainText
        }
        Label {
            text: "Tells you which of your terminal coding agents needs you."
            textFormat: Text.PlainText
        }
    }
}

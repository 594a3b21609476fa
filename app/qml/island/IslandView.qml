// The Island: a black shape hanging from the top edge. Collapsed it shows one
// band (symbol, summary without a camera housing, count); expanded it lists
// the sessions that wait, failed or work, with a footer. It reports the size
// it wants, and the controller sizes the window to it.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Harkwell

Item {
    id: root
    required property IslandPresenter presenter

    readonly property bool expanded: presenter.expanded
    readonly property real targetWidth: expanded ? presenter.expandedWidth : presenter.collapsedWidth
    readonly property real listHeight: list.implicitHeight + 4 + 12
    readonly property real targetHeight: presenter.band + (expanded ? listHeight : 0)
    readonly property color symbolColor: presenter.attention ? ViewTexts.statusColor(Sessions.NeedsAttention, true)
                                                             : Qt.rgba(1, 1, 1, 0.75)
    readonly property color dim: Qt.rgba(1, 1, 1, 0.6)

    // The size the Island takes once its animation ends, reported once per
    // change (width and height change together). Qt 6.4's qmllint takes
    // Qt.callLater for a property, hence the notes.
    onTargetWidthChanged: Qt.callLater(report) // qmllint disable type
    onTargetHeightChanged: Qt.callLater(report) // qmllint disable type
    Component.onCompleted: report()
    function report() { presenter.reportSize(targetWidth, targetHeight) }

    Item {
        id: island
        objectName: "island"
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        width: root.targetWidth
        height: root.targetHeight
        clip: true

        Behavior on width { NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }
        Behavior on height { NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }

        // An uneven rounded rectangle: square top corners cover the rounded
        // ones where the top radius is the smaller (beside a camera housing).
        Rectangle {
            anchors.fill: parent
            color: "black"
            radius: root.presenter.bottomRadius
            Behavior on radius { NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }
        }
        Rectangle {
            visible: root.presenter.topRadius < root.presenter.bottomRadius
            anchors.top: parent.top
            width: parent.width
            height: Math.min(parent.height / 2, root.presenter.bottomRadius)
            color: "black"
            radius: root.presenter.topRadius
        }

        HoverHandler {
            onHoveredChanged: root.presenter.hovering = hovered
        }

        Column {
            width: parent.width
            spacing: 0

            // The band.
            Item {
                id: band
                width: parent.width
                height: root.presenter.band
                Accessible.role: Accessible.StaticText
                Accessible.name: "Harkwell: " + root.presenter.summary

                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: root.presenter.hasNotch ? 18 : 12
                    anchors.rightMargin: root.presenter.hasNotch ? 18 : 12
                    spacing: 6
                    Accessible.ignored: true

                    Symbol {
                        Layout.preferredWidth: 15
                        Layout.preferredHeight: 13
                        name: root.presenter.attention ? "exclamationmark.bubble.fill" : "waveform.path.ecg"
                        color: root.symbolColor
                    }
                    Text {
                        visible: !root.presenter.hasNotch
                        text: root.presenter.summary
                        textFormat: Text.PlainText
                        color: "white"
                        font.pixelSize: 13
                    }
                    Item {
                        // Beside a housing the symbol stays left of it and
                        // the count right of it.
                        Layout.fillWidth: true
                        Layout.minimumWidth: root.presenter.hasNotch ? root.presenter.notchWidth : 0
                    }
                    Text {
                        visible: root.presenter.headline !== ""
                        text: root.presenter.headline
                        textFormat: Text.PlainText
                        color: root.symbolColor
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                    }
                }
            }

            // The list, only while expanded.
            Item {
                id: listArea
                width: parent.width
                height: root.expanded ? root.listHeight : 0
                opacity: root.expanded ? 1 : 0
                visible: opacity > 0
                Behavior on opacity { NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }

                Column {
                    id: list
                    x: 10
                    y: root.expanded ? 4 : -height / 2
                    width: parent.width - 20
                    spacing: 0
                    Behavior on y { NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }

                    Item {
                        visible: root.presenter.listedCount === 0
                        width: parent.width
                        height: visible ? 34 : 0
                        Text {
                            anchors.centerIn: parent
                            text: "No agent is working or waiting."
                            textFormat: Text.PlainText
                            color: root.dim
                            font.pixelSize: 13
                        }
                    }

                    Repeater {
                        model: root.presenter.sessions
                        delegate: IslandRow {
                            id: row
                            width: list.width
                            onClicked: root.presenter.bringUp(row.storageID)
                        }
                    }

                    Text {
                        visible: text !== ""
                        leftPadding: 10
                        rightPadding: 10
                        text: root.presenter.overflowText
                        textFormat: Text.PlainText
                        color: root.dim
                        font.pixelSize: 10
                    }

                    Item {
                        width: parent.width
                        height: 13
                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width
                            height: 1
                            color: Qt.rgba(1, 1, 1, 0.15)
                        }
                    }

                    Item {
                        width: parent.width
                        height: openButton.implicitHeight
                        Text {
                            x: 10
                            anchors.verticalCenter: parent.verticalCenter
                            visible: text !== ""
                            text: root.presenter.hotKeyFooter
                            textFormat: Text.PlainText
                            color: root.dim
                            font.pixelSize: 10
                        }
                        AbstractButton {
                            id: openButton
                            anchors.right: parent.right
                            anchors.rightMargin: 10
                            padding: 2
                            contentItem: Row {
                                spacing: 5
                                BrandMark {
                                    size: 14
                                    cornerRatio: 0.27
                                    bold: true
                                    anchors.verticalCenter: parent.verticalCenter
                                }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: "Open Harkwell"
                                    textFormat: Text.PlainText
                                    color: Qt.rgba(1, 1, 1, 0.85)
                                    font.pixelSize: 10
                                }
                            }
                            onClicked: root.presenter.openMainWindow()
                        }
                    }
                }
            }
        }
    }
}

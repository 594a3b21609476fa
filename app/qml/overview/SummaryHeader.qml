// Four counts over the shown sessions; the filters and the search leave them
// alone, test sessions count only while they are shown.
import QtQuick
import Harkwell

Item {
    id: header
    implicitHeight: cards.implicitHeight + 20
    readonly property var counts: App.statusCounts

    Row {
        id: cards
        objectName: "summaryHeader"
        x: 16
        y: 10
        spacing: 24
        CountView { objectName: "needsAttentionCard"; title: "Needs Attention"; value: header.counts.needsAttention || 0; status: "needsAttention" }
        CountView { objectName: "workingCard"; title: "Working"; value: header.counts.working || 0; status: "working" }
        CountView { objectName: "completedTodayCard"; title: "Completed Today"; value: App.completedTodayCount; status: "completed" }
        CountView { objectName: "problemsCard"; title: "Failed / Stale"; value: (header.counts.failed || 0) + (header.counts.stale || 0); status: "failed" }
    }
}

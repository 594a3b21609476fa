// Four counts over the shown sessions; the filters and the search leave them
// alone, test sessions count only while they are shown.
import QtQuick
import Harkwell

Item {
    id: header
    implicitHeight: cards.implicitHeight + 20

    Row {
        id: cards
        objectName: "summaryHeader"
        x: 16
        y: 10
        spacing: 24
        CountView { objectName: "needsAttentionCard"; title: "Needs Attention"; value: App.sessions.needsAttentionCount; status: Sessions.NeedsAttention }
        CountView { objectName: "workingCard"; title: "Working"; value: App.sessions.workingCount; status: Sessions.Working }
        CountView { objectName: "completedTodayCard"; title: "Completed Today"; value: App.sessions.completedToday; status: Sessions.Completed }
        CountView { objectName: "problemsCard"; title: "Failed / Stale"; value: App.sessions.failedCount + App.sessions.staleCount; status: Sessions.Failed }
    }
}

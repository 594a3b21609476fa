#pragma once
// The sessions the app shows and what the screens draw from them: the stored
// sessions with the list of every shown one, the visible (filtered, searched,
// sorted) list, the sessions waiting and the counts; the activity; the events
// of the selected session; the number of stored events; the demo shown
// instead of the stored data; and the inputs of the lists (status and agent
// filters, search, the test-session switch).
//
// An ingestion pass's changes go in place row by row (apply); everything is
// read again from the store at start-up, after history was removed, and when
// the store was opened anew (reload). The store is reached through the
// ingestion service once there is one; without it the history operations do
// nothing. What the rest of the app does about removed history (the
// selection, the error it shows) is not known here: the app model listens to
// the signals.
//
// Observation: assigning a list input its current value notifies nobody and
// recomputes nothing.

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/model/ListModels.h"
#include "app/model/SessionListSet.h"
#include "app/model/SettingChoices.h"
#include "app/state/AppEnums.h"
#include "app/state/DemoSnapshot.h"
#include "app/state/SessionLists.h"
#include "core/capture/Date.h"
#include "core/capture/DiagnosticLog.h"
#include "core/sessions/Calendar.h"
#include "core/sessions/SessionSnapshot.h"
#include "store/IngestionEngine.h"

namespace harkwell {

class IngestionService;

// What the sessions are judged by, from the rest of the app.
struct SessionsContext {
    const DiagnosticLog& log;                 // the app log, its lines stamped by `clock`
    std::shared_ptr<const Clock> clock;       // the real time: "completed today" is judged by it
    std::shared_ptr<const Calendar> calendar;
    std::function<Date()> modelNow;           // the model clock ages and stale statuses follow
    std::function<int64_t()> staleThresholdMinutes;  // the setting; refresh() when it changes
};

class Sessions final : public QObject {
    Q_OBJECT

    // A plain number to QML: Qt 6.4's QML tooling knows no 64-bit integer type.
    Q_PROPERTY(double storedEventCount READ storedEventCount NOTIFY storedEventCountChanged)
    Q_PROPERTY(bool demoActive READ demoActive NOTIFY demoChanged)

    // The list inputs: the status filter in its QML form (a number that is no
    // case's form is ignored), the agent filter through its picker's choices.
    Q_PROPERTY(harkwell::Sessions::Filter statusFilter READ qmlStatusFilter WRITE setQmlStatusFilter NOTIFY
                   statusFilterChanged)
    Q_PROPERTY(harkwell::SettingChoices* providerChoices READ providerChoices CONSTANT)
    Q_PROPERTY(QString searchText READ qmlSearchText WRITE setQmlSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(bool showTestSessions READ showTestSessions WRITE setShowTestSessions NOTIFY showTestSessionsChanged)

    // The lists, kept in step with their inputs.
    Q_PROPERTY(harkwell::SessionListModel* shown READ shownModel CONSTANT)
    Q_PROPERTY(harkwell::SessionListModel* visible READ visibleModel CONSTANT)
    Q_PROPERTY(harkwell::SessionListModel* attention READ attentionModel CONSTANT)
    Q_PROPERTY(harkwell::StoredEventListModel* activity READ activityModel CONSTANT)
    Q_PROPERTY(harkwell::StoredEventListModel* selectedEvents READ selectedEventsModel CONSTANT)

    // The counts the screens show, over the shown sessions that pass the test
    // rule, by the status they show.
    Q_PROPERTY(int needsAttentionCount READ needsAttentionCount NOTIFY countsChanged)
    Q_PROPERTY(int workingCount READ workingCount NOTIFY countsChanged)
    Q_PROPERTY(int failedCount READ failedCount NOTIFY countsChanged)
    Q_PROPERTY(int staleCount READ staleCount NOTIFY countsChanged)
    Q_PROPERTY(int completedToday READ completedToday NOTIFY countsChanged)

public:
    // How many of the store's newest events the activity shows; a pass hands
    // back as many.
    static constexpr int64_t activityLimit = 400;
    // How many of the selected session's newest events its timeline shows.
    static constexpr int64_t selectedEventsLimit = 300;

    explicit Sessions(SessionsContext context, QObject* parent = nullptr);
    ~Sessions() override;

    // The store's service, once opened (none: no store).
    void useStore(IngestionService* service) { ingestion_ = service; }

    // ---- store data
    // The stored sessions, in the order the lists break ties by.
    const std::vector<SessionSnapshot>& stored() const { return lists_.stored(); }
    const std::vector<StoredEvent>& activity() const { return activity_; }
    const std::vector<StoredEvent>& selectedEvents() const { return selectedEvents_; }
    qint64 storedEventCount() const { return storedEventCount_; }
    // The latest lastSeenAt of the stored live sessions of `provider`; demo
    // sessions never count.
    std::optional<Date> latestLiveSeen(Provider provider) const { return lists_.latestLiveSeen(provider); }

    // ---- the demo
    const std::optional<DemoSnapshot>& demo() const { return demo_; }
    void setDemo(std::optional<DemoSnapshot> value);
    bool demoActive() const { return demo_.has_value(); }
    // Fresh samples for the model clock, shown instead of the stored data (a
    // running demo is replaced), with the filters and the search cleared.
    void enterDemo();
    // Back to the stored data; false when no demo was shown.
    bool exitDemo();

    // ---- list inputs
    // The QML form of StatusFilter (see QmlEnumTable.h). QML reaches every
    // enum of one type by its case alone (`Sessions.Working`), so a case
    // named like one of Status's would name either: the filter's cases say
    // what they show.
    enum class Filter { ShowAll, ShowNeedsAttention, ShowWorking, ShowCompleted, ShowProblems };
    Q_ENUM(Filter)
    // The QML form of SessionStatus: a status as a session shows it, which
    // names its colour, symbol and name.
    enum class Status { Working, NeedsAttention, Completed, Failed, Interrupted, Stale, Unknown };
    Q_ENUM(Status)
    static Status qmlStatus(SessionStatus value);
    // Unknown for a number that is no case's form.
    static SessionStatus statusOf(Status value);
    StatusFilter statusFilter() const { return statusFilter_; }
    void setStatusFilter(StatusFilter value);
    const std::optional<Provider>& providerFilter() const { return providerFilter_; }
    void setProviderFilter(std::optional<Provider> value);
    const std::string& searchText() const { return searchText_; }
    void setSearchText(std::string value);
    bool showTestSessions() const { return showTestSessions_; }
    void setShowTestSessions(bool value);

    // ---- lists and counts (the vectors made on every call, the counts kept
    // with the list models)
    SessionListInputs listInputs() const;
    const std::vector<SessionSnapshot>& shownSessions() const;
    std::vector<SessionSnapshot> visibleSessions() const;
    std::vector<SessionSnapshot> attentionSessions() const;
    const std::vector<StoredEvent>& shownActivity() const;
    std::string explanation(const SessionSnapshot& session) const;
    int64_t count(SessionStatus status) const;
    // Counted afresh, against the real time.
    int64_t completedTodayCount() const;
    // Counted with the lists, unless the day has turned since.
    int completedToday() const;
    // The shown session's row (display status and sentence), by storage identifier.
    const SessionRow* shownRow(std::string_view sessionID) const { return lists_.shownRow(sessionID); }
    // The shown session (stored, or of the demo) with this storage identifier.
    std::optional<SessionSnapshot> shownSession(std::string_view sessionID) const;

    // Every list and count drawn afresh (the threshold changed, ...).
    void refresh();
    // Whether moving the model clock to `now` changes what a list or count
    // shows; the app model then calls refresh() once the clock moved.
    bool clockChangesLists(Date now) const;

    // ---- the store; `done` (optional) runs on the main thread when finished
    // What a pass changed, put in place: its sessions row by row, its stored
    // events into the activity, their number onto the count; then the
    // selected session's events when the pass touched that session. A pass
    // over a store opened anew, or after a reload that did not complete,
    // reads everything again instead.
    void apply(const IngestionOutcome& outcome, std::function<void()> done = {});
    // Everything read again: sessions, activity, count, selected events.
    void reload(std::function<void()> done = {});
    // The stored sessions as a reload reads them (benchmarks seed the lists
    // this way); every list and count is drawn afresh when they differ.
    void setSessions(std::vector<SessionSnapshot> value);
    // The session whose events selectedEvents() holds (none: no session's).
    // Every call reads them again once the event loop turns, also for the
    // same session: its timeline may have grown.
    void select(std::optional<std::string> sessionID);
    void loadSelectedEvents(std::function<void()> done = {});
    // Removes events older than `days` days (fewer than one keeps everything)
    // and reloads when any went.
    void applyRetention(int64_t days, std::function<void()> done = {});
    void deleteSession(const SessionSnapshot& session, std::function<void()> done = {});
    void clearAllHistory(std::function<void()> done);
    // A stored session, by its storage identifier.
    Q_INVOKABLE void deleteSession(const QString& storageID);
    Q_INVOKABLE void clearAllHistory() { clearAllHistory({}); }

    // ---- QML forms
    Filter qmlStatusFilter() const;
    void setQmlStatusFilter(Filter value);
    SettingChoices* providerChoices() const { return providerChoices_; }
    QString qmlSearchText() const;
    void setQmlSearchText(const QString& value);
    SessionListModel* shownModel() { return &lists_.shown(); }
    SessionListModel* visibleModel() { return &lists_.visible(); }
    SessionListModel* attentionModel() { return &lists_.attention(); }
    StoredEventListModel* activityModel() { return &activityModel_; }
    StoredEventListModel* selectedEventsModel() { return &selectedEventsModel_; }
    int needsAttentionCount() const { return static_cast<int>(count(SessionStatus::needsAttention)); }
    int workingCount() const { return static_cast<int>(count(SessionStatus::working)); }
    int failedCount() const { return static_cast<int>(count(SessionStatus::failed)); }
    int staleCount() const { return static_cast<int>(count(SessionStatus::stale)); }

signals:
    // The stored sessions changed (a pass, a reload).
    void sessionsChanged();
    void activityChanged();
    void selectedEventsChanged();
    void storedEventCountChanged();
    void demoChanged();
    void statusFilterChanged();
    void providerFilterChanged();
    void searchTextChanged();
    void showTestSessionsChanged();
    // A status count or the number completed today changed.
    void countsChanged();

    // The user removed history: one session's, or all of it. Emitted once the
    // store has removed it, before the lists are read again.
    void sessionDeleted(const std::string& storageID);
    void historyCleared();
    // Removing history failed; `message` is the text the app shows.
    void historyFailed(const std::string& message);

private:
    void setActivity(std::vector<StoredEvent> value);
    // The events of the selected session `of` (none: no session's); row by
    // row when the rows hold that session's already.
    void setSelectedEvents(std::vector<StoredEvent> value, std::optional<std::string> of);
    void setStoredEventCount(qint64 value);
    // The counts of the lists, announced when they changed.
    void publishCounts();
    void appendLog(std::string_view message) const;

    const DiagnosticLog& log_;
    std::shared_ptr<const Clock> clock_;
    std::shared_ptr<const Calendar> calendar_;
    std::function<Date()> modelNow_;
    std::function<int64_t()> staleThresholdMinutes_;
    IngestionService* ingestion_ = nullptr;

    SessionListSet lists_;
    std::vector<StoredEvent> activity_;
    std::vector<StoredEvent> selectedEvents_;
    // The session selected, and the one whose events selectedEvents_ holds.
    std::optional<std::string> selectedID_;
    std::optional<std::string> selectedEventsOf_;
    // A reload from the store did not complete: the next pass reloads
    // rather than building on what it left.
    bool reloadIncomplete_ = false;
    qint64 storedEventCount_ = 0;
    std::optional<DemoSnapshot> demo_;

    StatusFilter statusFilter_ = StatusFilter::all;
    std::optional<Provider> providerFilter_;
    SettingChoices* providerChoices_ = nullptr;  // a child
    std::string searchText_;
    bool showTestSessions_ = true;

    StoredEventListModel activityModel_;
    StoredEventListModel selectedEventsModel_;
    std::map<SessionStatus, int64_t> publishedCounts_;
    int64_t publishedCompletedToday_ = 0;
};

}  // namespace harkwell

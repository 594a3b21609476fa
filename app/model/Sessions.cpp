// The sessions part: its fields, the lists and counts drawn from them, the
// demo and the QML forms of the list inputs.
#include "app/model/Sessions.h"

#include "app/model/PropertyValues.h"
#include "app/model/QmlEnumTable.h"

namespace harkwell {
namespace {

// Pairs each StatusFilter case with its QML Filter form; qmlStatusFilter and setQmlStatusFilter
// convert through this table.
constexpr QmlEnumTable<StatusFilter, Sessions::Filter, 5> statusFilterForms{{
    {StatusFilter::all, Sessions::Filter::ShowAll},
    {StatusFilter::needsAttention, Sessions::Filter::ShowNeedsAttention},
    {StatusFilter::working, Sessions::Filter::ShowWorking},
    {StatusFilter::completed, Sessions::Filter::ShowCompleted},
    {StatusFilter::problems, Sessions::Filter::ShowProblems},
}};
// The build stops unless pairsAllCases accepts the table, so the table is checked at compile time
// rather than at run time.
static_assert(pairsAllCases(statusFilterForms));

// Pairs each SessionStatus with its QML Status form; statusOf falls back to SessionStatus::unknown
// for a QML number that has no pair here.
constexpr QmlEnumTable<SessionStatus, Sessions::Status, 7> statusForms{{
    {SessionStatus::working, Sessions::Status::Working},
    {SessionStatus::needsAttention, Sessions::Status::NeedsAttention},
    {SessionStatus::completed, Sessions::Status::Completed},
    {SessionStatus::failed, Sessions::Status::Failed},
    {SessionStatus::interrupted, Sessions::Status::Interrupted},
    {SessionStatus::stale, Sessions::Status::Stale},
    {SessionStatus::unknown, Sessions::Status::Unknown},
}};
static_assert(pairsAllCases(statusForms));

}  // namespace

// log_ keeps a reference to the context's log, so that log must outlive this object; the clock,
// calendar and callbacks are moved in and shared.
Sessions::Sessions(SessionsContext context, QObject* parent)
    : QObject(parent),
      log_(context.log),
      clock_(std::move(context.clock)),
      calendar_(std::move(context.calendar)),
      modelNow_(std::move(context.modelNow)),
      staleThresholdMinutes_(std::move(context.staleThresholdMinutes)) {
    // The picker is a QObject child, deleted with this object; its writer goes through
    // setProviderFilter, so a choice made in the picker recomputes the lists like any other filter
    // change.
    providerChoices_ = new SettingChoices(
        providerFilterChoices(), [this] { return providerChoiceValue(providerFilter_); },
        [this](int64_t value) { setProviderFilter(providerOfChoice(value)); }, this);
    // Whatever changes the provider filter, including enterDemo clearing it, makes the picker
    // re-read its stored value.
    connect(this, &Sessions::providerFilterChanged, providerChoices_, &SettingChoices::storedChanged);
}

Sessions::~Sessions() = default;

// Log lines carry the real time from clock_, not the model clock.
void Sessions::appendLog(std::string_view message) const { log_.append(message, clock_->now()); }

// ---------------------------------------------------------------- fields

void Sessions::setSessions(std::vector<SessionSnapshot> value) {
    // When replaceStored returns false, nothing is emitted and nothing is recomputed.
    if (!lists_.replaceStored(std::move(value))) return;
    // Emitted before refresh(), so directly connected slots still see the lists drawn from the
    // previous sessions.
    emit sessionsChanged();
    refresh();
}

void Sessions::setActivity(std::vector<StoredEvent> value) {
    // Only the activity list is drawn from it; the session lists stay.
    if (assignNotifying(this, activity_, std::move(value), &Sessions::activityChanged))
        activityModel_.setRows(shownActivity());
}

void Sessions::setSelectedEvents(std::vector<StoredEvent> value, std::optional<std::string> of) {
    // Compared before `of` is moved into selectedEventsOf_; the owner is recorded even when the
    // events are equal and no rows change.
    const bool sameSession = of == selectedEventsOf_;
    selectedEventsOf_ = std::move(of);
    if (!assignNotifying(this, selectedEvents_, std::move(value), &Sessions::selectedEventsChanged)) return;
    // Another session's timeline starts afresh; the same one's grows in place.
    if (sameSession) selectedEventsModel_.updateRows(selectedEvents_);
    else selectedEventsModel_.setRows(selectedEvents_);
}

void Sessions::setStoredEventCount(qint64 value) {
    // The count feeds no list, so there is no refresh here.
    assignNotifying(this, storedEventCount_, value, &Sessions::storedEventCountChanged);
}

void Sessions::setDemo(std::optional<DemoSnapshot> value) {
    // The demo is one of the list inputs (listInputs points into demo_), so any change redraws
    // every list.
    if (assignNotifying(this, demo_, std::move(value), &Sessions::demoChanged)) refresh();
}

void Sessions::setStatusFilter(StatusFilter value) {
    if (assignNotifying(this, statusFilter_, value, &Sessions::statusFilterChanged)) refresh();
}

void Sessions::setProviderFilter(std::optional<Provider> value) {
    if (assignNotifying(this, providerFilter_, value, &Sessions::providerFilterChanged)) refresh();
}

void Sessions::setSearchText(std::string value) {
    if (assignNotifying(this, searchText_, std::move(value), &Sessions::searchTextChanged)) refresh();
}

void Sessions::setShowTestSessions(bool value) {
    if (assignNotifying(this, showTestSessions_, value, &Sessions::showTestSessionsChanged)) refresh();
}

// ---------------------------------------------------------------- demo

// Sample sessions and their timelines, generated for the model clock, shown
// instead of the stored data until the demo ends. The store and ingestion
// keep working underneath.
void Sessions::enterDemo() {
    // The stale threshold setting is in minutes and is converted to seconds for the sample
    // generator, which is then timed at the model clock.
    const double staleAfter = SessionLists::staleAfterSeconds(staleThresholdMinutes_());
    setDemo(DemoSnapshot::from(DemoData::make(modelNow_(), staleAfter)));
    // Each setter refreshes only when its value differs, so entering the demo can redraw the lists
    // up to four times. The test-session switch is left as it is.
    setStatusFilter(StatusFilter::all);
    setProviderFilter(std::nullopt);
    setSearchText("");
    appendLog("app: demo started");
}

bool Sessions::exitDemo() {
    // Returns false without logging when no demo is running.
    if (!demo_) return false;
    setDemo(std::nullopt);
    appendLog("app: demo ended");
    return true;
}

// ---------------------------------------------------------------- lists

SessionListInputs Sessions::listInputs() const {
    // The inputs hold raw pointers into the stored sessions, activity_ and demo_, so they are
    // valid only until one of those is replaced; every caller uses them straight away.
    SessionListInputs inputs;
    inputs.sessions = &lists_.stored();
    inputs.activity = &activity_;
    inputs.demo = demo_ ? &*demo_ : nullptr;
    inputs.statusFilter = statusFilter_;
    inputs.providerFilter = providerFilter_;
    inputs.searchText = searchText_;
    inputs.showTestSessions = showTestSessions_;
    inputs.staleThresholdMinutes = staleThresholdMinutes_();
    // Both the threshold and the model time are read on every call, so two calls can see different
    // times.
    inputs.now = modelNow_();
    return inputs;
}

const std::vector<SessionSnapshot>& Sessions::shownSessions() const {
    return SessionLists::shownSessions(listInputs());
}
std::vector<SessionSnapshot> Sessions::visibleSessions() const {
    return SessionLists::visibleSessions(listInputs(), lists_.folding());
}
std::vector<SessionSnapshot> Sessions::attentionSessions() const {
    return SessionLists::attentionSessions(listInputs());
}
const std::vector<StoredEvent>& Sessions::shownActivity() const { return SessionLists::shownActivity(listInputs()); }
std::string Sessions::explanation(const SessionSnapshot& session) const {
    return SessionLists::explanation(session, listInputs(), lists_.formatTime());
}

// A linear scan over the shown list that returns a copy of the matching session, so a demo session
// is found too.
std::optional<SessionSnapshot> Sessions::shownSession(std::string_view sessionID) const {
    for (const SessionSnapshot& session : shownSessions()) {
        if (session.id() == sessionID) return session;
    }
    return std::nullopt;
}

// Every input of the counts goes through refresh() or a pass's apply(), so
// the counts kept with the lists are current.
int64_t Sessions::count(SessionStatus status) const { return lists_.count(status); }
// Counted against the real clock, not the model clock.
int64_t Sessions::completedTodayCount() const {
    return SessionLists::completedTodayCount(listInputs(), clock_->now(), *calendar_);
}
int Sessions::completedToday() const {
    // When completedOn has no count for today's date components, the count is made afresh; the
    // result is narrowed to int for QML.
    const auto counted = lists_.completedOn(calendar_->components(clock_->now()));
    return static_cast<int>(counted ? *counted : completedTodayCount());
}

// Order matters: publishCounts reads the counts that recompute has just stored.
void Sessions::refresh() {
    lists_.recompute(listInputs(), clock_->now(), *calendar_);
    activityModel_.setRows(shownActivity());
    publishCounts();
}

bool Sessions::clockChangesLists(Date now) const { return lists_.clockChangesLists(listInputs(), now, *calendar_); }

void Sessions::publishCounts() {
    std::map<SessionStatus, int64_t> counts;
    // Every SessionStatus case gets an entry, zero included, so the comparison below sees each
    // status.
    for (SessionStatus status : allCases<SessionStatus>()) counts[status] = lists_.count(status);
    const int64_t today = lists_.completedToday();
    // countsChanged fires only when a status count or the completed-today number differs from what
    // was last published, so a refresh that changes nothing stays silent.
    if (counts != publishedCounts_ || today != publishedCompletedToday_) {
        publishedCounts_ = std::move(counts);
        publishedCompletedToday_ = today;
        emit countsChanged();
    }
}

// ---------------------------------------------------------------- QML forms

Sessions::Status Sessions::qmlStatus(SessionStatus value) { return qmlForm(statusForms, value); }
SessionStatus Sessions::statusOf(Status value) {
    return fromQmlForm(statusForms, value).value_or(SessionStatus::unknown);
}

Sessions::Filter Sessions::qmlStatusFilter() const { return qmlForm(statusFilterForms, statusFilter_); }
void Sessions::setQmlStatusFilter(Filter value) {
    // A QML number with no pair in the table is ignored, and the filter keeps its current value.
    if (auto filter = fromQmlForm(statusFilterForms, value)) setStatusFilter(*filter);
}
QString Sessions::qmlSearchText() const { return qtext(searchText_); }
// Goes through setSearchText, so an unchanged string recomputes nothing.
void Sessions::setQmlSearchText(const QString& value) { setSearchText(value.toStdString()); }

}  // namespace harkwell

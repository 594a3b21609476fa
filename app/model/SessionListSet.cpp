/*
 * Holds the stored sessions in arrival order and, drawn from them, three row lists (shown,
 * visible, attention), the count per shown status, the number completed on one day, the positions
 * of working sessions and the latest live sighting per agent. recompute rebuilds every list and
 * count afresh; apply folds changed snapshots in, moving only their rows by binary search in the
 * sorted lists. When a row is not where its old keys put it, or the day has changed, apply falls
 * back to recompute. A session's position in the stored vector is its stable index: it breaks ties
 * in the sorts and, outside the demo, is its row in the shown list.
 */
#include "app/model/SessionListSet.h"

#include <algorithm>
#include <utility>

#include "app/model/DateStyles.h"
#include "app/model/QtTextFolding.h"

namespace harkwell {

// formatTime_ gives the time text used in each row's explanation sentence.
SessionListSet::SessionListSet()
    : folding_(qtTextFolding()),
      formatTime_([](Date date) { return DateStyles::abbreviatedDateShortTime(date).toStdString(); }) {}

bool SessionListSet::replaceStored(std::vector<SessionSnapshot> sessions) {
    // An equal vector keeps the indexes; false tells the caller nothing changed.
    if (sessions == stored_) return false;
    stored_ = std::move(sessions);
    index();
    return true;
}

void SessionListSet::index() {
    positions_.clear();
    working_.clear();
    latestLive_.clear();
    positions_.reserve(stored_.size());
    for (size_t position = 0; position < stored_.size(); ++position) {
        // try_emplace keeps the first position when two sessions share an id.
        positions_.try_emplace(stored_[position].id(), position);
        noteStored(position, nullptr);
    }
}

// The working set and the latest live event after the session at `position`
// was stored in place of `before` (none: it is new).
void SessionListSet::noteStored(size_t position, const SessionSnapshot* before) {
    const SessionSnapshot& session = stored_[position];
    // working_ holds only the positions whose stored status is working, which is what
    // clockChangesLists scans.
    if (session.status == SessionStatus::working) working_.insert(position);
    else working_.erase(position);

    const Provider provider = session.key.provider;
    auto latest = latestLive_.find(provider);
    // True when the previous version was live and its time is the recorded latest. Example: the
    // latest for an agent is 10:05 and came from this session; if the new version is not live, or
    // is dated 10:00, the maximum may have gone down, and only a full scan finds the new one.
    const bool wasLatest = before && before->origin == EventOrigin::live && latest != latestLive_.end() &&
                           before->lastSeenAt == latest->second;
    const bool live = session.origin == EventOrigin::live;
    if (wasLatest && (!live || session.lastSeenAt < before->lastSeenAt)) {
        // The latest one went back: look again at every session of the agent.
        latestLive_.erase(provider);
        // The scan includes this session's new version, which is already stored at its position.
        for (const SessionSnapshot& other : stored_) {
            if (other.key.provider != provider || other.origin != EventOrigin::live) continue;
            auto [at, inserted] = latestLive_.try_emplace(provider, other.lastSeenAt);
            if (!inserted && at->second < other.lastSeenAt) at->second = other.lastSeenAt;
        }
        return;
    }
    if (!live) return;
    // Otherwise the latest can only rise, so comparing with the new time is enough.
    if (latest == latestLive_.end()) latestLive_.emplace(provider, session.lastSeenAt);
    else if (latest->second < session.lastSeenAt) latest->second = session.lastSeenAt;
}

SessionRow SessionListSet::rowFor(const SessionSnapshot& session, const SessionListInputs& inputs) const {
    return {session, SessionLists::displayStatus(session, inputs),
            SessionLists::explanation(session, inputs, formatTime_)};
}

void SessionListSet::recompute(const SessionListInputs& inputs, Date today, const Calendar& calendar) {
    showsDemo_ = inputs.demo != nullptr;
    // Every list is drawn from the shown sessions: build each row (with its
    // explanation sentence) once and reuse it for the filtered lists.
    const std::vector<SessionSnapshot>& shown = SessionLists::shownSessions(inputs);
    std::vector<SessionRow> shownRows;
    shownRows.reserve(shown.size());
    // Maps each id to its row in shownRows; the lambda below reuses a row only when the snapshot
    // is identical, and builds a fresh one otherwise.
    std::unordered_map<std::string, size_t> rowOf;
    for (const SessionSnapshot& session : shown) {
        rowOf.emplace(session.id(), shownRows.size());
        shownRows.push_back(rowFor(session, inputs));
    }
    auto rows = [&](const std::vector<SessionSnapshot>& sessions) {
        std::vector<SessionRow> result;
        result.reserve(sessions.size());
        for (const SessionSnapshot& session : sessions) {
            auto it = rowOf.find(session.id());
            if (it != rowOf.end() && shownRows[it->second].session == session) result.push_back(shownRows[it->second]);
            else result.push_back(rowFor(session, inputs));
        }
        return result;
    };
    visible_.setRows(rows(SessionLists::visibleSessions(inputs, folding_)));
    attention_.setRows(rows(SessionLists::attentionSessions(inputs)));
    // Moved last, because the two lists above copy rows out of shownRows.
    shown_.setRows(std::move(shownRows));

    counts_.clear();
    // Every status starts at zero so that counts_ holds a key for each one.
    for (SessionStatus status : allCases<SessionStatus>()) counts_[status] = 0;
    // The day whose completions completedToday_ counts; apply compares it with today.
    completedDay_ = calendar.components(today);
    completedToday_ = 0;
    for (const SessionRow& row : shown_.rows()) countOne(row.session, row.shownStatus, inputs, calendar, +1);
}

size_t SessionListSet::positionOf(const SessionSnapshot& session) const {
    auto found = positions_.find(session.id());
    // An unknown id gets stored_.size(), which sorts after every stored position.
    return found == positions_.end() ? stored_.size() : found->second;
}

bool SessionListSet::keysBefore(Order order, const Place& a, const Place& b) {
    // The visible order also depends on the shown status; the attention order depends on the
    // snapshots alone.
    if (order == Order::visible) return SessionLists::visibleBefore(*a.session, a.shown, *b.session, b.shown);
    return SessionLists::attentionBefore(*a.session, *b.session);
}

size_t SessionListSet::lowerBound(Order order, const SessionListModel& list, const Place& place) const {
    const auto rows = list.rows();
    // Orders rows by the list's keys in both directions and falls back to the stored position,
    // giving the first row not before the wanted place; where the session's row stands where its
    // keys say, it is at that index.
    auto at = std::lower_bound(rows.begin(), rows.end(), place, [&](const SessionRow& row, const Place& wanted) {
        const Place here{&row.session, row.shownStatus, 0};
        if (keysBefore(order, here, wanted)) return true;
        if (keysBefore(order, wanted, here)) return false;
        // The sorts are stable: ties keep the stored order.
        return positionOf(row.session) < wanted.position;
    });
    return static_cast<size_t>(at - rows.begin());
}

bool SessionListSet::replaceRow(Order order, SessionListModel& list, const std::optional<Place>& was,
                                const std::optional<Place>& is, const SessionRow& row) const {
    std::optional<size_t> from;
    if (was) {
        from = lowerBound(order, list, *was);
        // The row found is another session, so the list no longer sits where this session's old
        // keys say; false makes apply rebuild everything.
        if (*from >= list.rows().size() || list.rows()[*from].session.key != was->session->key) return false;
    }
    // The session has left the list: only its old row goes.
    if (!is) {
        if (from) list.removeRow(*from);
        return true;
    }
    size_t to = lowerBound(order, list, *is);
    if (!from) {
        list.insertRow(to, row);
        return true;
    }
    // The old row still stands in the list: past it, the new place is one less.
    if (to > *from) --to;
    list.placeRow(*from, to, row);
    return true;
}

void SessionListSet::countOne(const SessionSnapshot& session, SessionStatus shown, const SessionListInputs& inputs,
                              const Calendar& calendar, int64_t delta) {
    // Called with -1 for the old version and +1 for the new one, so a change moves one count from
    // the old status to the new.
    if (SessionLists::passesTestRule(session, inputs)) counts_[shown] += delta;
    if (SessionLists::completedOn(session, shown, inputs, completedDay_, calendar)) completedToday_ += delta;
}

void SessionListSet::apply(const std::vector<SessionSnapshot>& changed, const SessionListInputs& inputs, Date today,
                           const Calendar& calendar) {
    if (changed.empty()) return;
    // In the demo the lists come from the demo data, so only the stored sessions and their indexes
    // are updated here.
    const bool lists = inputs.demo == nullptr;
    // The folded search text is worked out once for the whole batch.
    const std::string query = lists ? SessionLists::searchQuery(inputs.searchText, folding_) : std::string();
    bool matched = true;
    for (const SessionSnapshot& session : changed) {
        const std::string id = session.id();
        // A new id gets the next position, which the push_back below fills.
        auto [found, isNew] = positions_.try_emplace(id, stored_.size());
        const size_t position = found->second;
        std::optional<SessionSnapshot> old;
        if (isNew) {
            stored_.push_back(session);
        } else {
            old = std::exchange(stored_[position], session);
        }
        noteStored(position, old ? &*old : nullptr);
        if (!lists) continue;

        const SessionRow row = rowFor(session, inputs);
        // A new session has no old row, so its old status is never read.
        const SessionStatus oldShown = old ? SessionLists::displayStatus(*old, inputs) : SessionStatus::unknown;
        // The shown list mirrors the stored order: a new row goes in at its stored position and a
        // changed one is replaced in place.
        if (isNew) shown_.insertRow(position, row);
        else shown_.placeRow(position, position, row);

        auto place = [&](bool in, const SessionSnapshot& snapshot, SessionStatus shown) {
            return in ? std::optional<Place>(Place{&snapshot, shown, position}) : std::nullopt;
        };
        auto visible = [&](const SessionSnapshot& snapshot, SessionStatus shown) {
            return SessionLists::isVisible(snapshot, shown, inputs, query, folding_);
        };
        // Once a list has failed to match, && skips the row moves for the rest of the batch, since
        // recompute rebuilds every list anyway; the stored data and counts are still updated.
        matched = matched &&
                  replaceRow(Order::visible, visible_, place(old && visible(*old, oldShown), *old, oldShown),
                             place(visible(session, row.shownStatus), session, row.shownStatus), row) &&
                  replaceRow(Order::attention, attention_,
                             place(old && oldShown == SessionStatus::needsAttention, *old, oldShown),
                             place(row.shownStatus == SessionStatus::needsAttention, session, row.shownStatus), row);
        if (old) countOne(*old, oldShown, inputs, calendar, -1);
        countOne(session, row.shownStatus, inputs, calendar, +1);
    }
    if (!lists) return;
    for (SessionListModel* list : {&shown_, &visible_, &attention_}) list->finishUpdate();
    // A list that no longer matched its keys, or a new day: all afresh.
    if (!matched || !completedOn(calendar.components(today))) recompute(inputs, today, calendar);
}

int64_t SessionListSet::count(SessionStatus status) const {
    auto found = counts_.find(status);
    return found == counts_.end() ? 0 : found->second;
}

// Another day gives nothing, so yesterday's count is never read as today's.
std::optional<int64_t> SessionListSet::completedOn(const DateComponents& day) const {
    if (day.year != completedDay_.year || day.month != completedDay_.month || day.day != completedDay_.day)
        return std::nullopt;
    return completedToday_;
}

const SessionRow* SessionListSet::shownRow(std::string_view storageID) const {
    const auto rows = shown_.rows();
    // Outside the demo a shown row's index is the session's stored position; the bound check
    // guards a position with no row.
    if (!showsDemo_) {
        auto found = positions_.find(std::string(storageID));
        if (found == positions_.end() || found->second >= rows.size()) return nullptr;
        return &rows[found->second];
    }
    // Demo rows do not follow stored positions, so they are searched one by one.
    for (const SessionRow& row : rows) {
        if (row.session.id() == storageID) return &row;
    }
    return nullptr;
}

std::optional<Date> SessionListSet::latestLiveSeen(Provider provider) const {
    auto found = latestLive_.find(provider);
    return found == latestLive_.end() ? std::nullopt : std::optional<Date>(found->second);
}

bool SessionListSet::clockChangesLists(const SessionListInputs& inputs, Date now, const Calendar& calendar) const {
    if (inputs.demo) return SessionLists::clockChangesLists(inputs, now, calendar);
    if (SessionLists::dayChanges(inputs.now, now, calendar)) return true;
    // Apart from a day change, only sessions stored as working are asked whether the new time
    // turns their status.
    return std::any_of(working_.begin(), working_.end(), [&](size_t position) {
        return SessionLists::statusTurns(stored_[position], inputs, now);
    });
}

}  // namespace harkwell

/*
 * Implements the list models' row-by-row updates and their roles. Session rows change by a full
 * replacement or by single insert, remove and place calls. Event rows change by a replacement, by
 * updateRows merging a new list into the current one, or by addRows and addEvents merging freshly
 * stored events into a newest-first list capped at `limit`. Each row-by-row step goes through the
 * base's insertRowsAt, removeRowsAt, moveRowTo or changeRowAt, which call touch(); finishUpdate()
 * then emits countChanged, when the count moved, and rowsChanged once. The single session-row
 * calls leave finishUpdate() to their caller, while updateRows and addRows end with it themselves.
 */
#include "app/model/ListModels.h"

#include "app/model/Sessions.h"
#include "app/platform/QtValues.h"
#include "app/views/SessionViews.h"
#include "core/capture/Utf8.h"

namespace harkwell {

// Only the first row step of an update records the count, so finishUpdate() compares against the
// count from before any row of that update moved.
void RowListModel::touch() {
    if (touched_) return;
    touched_ = true;
    countBefore_ = count();
}

// With touched_ false, no row step changed anything since the last call, so an update with
// identical rows emits nothing; clearing touched_ lets the next update record its own starting
// count.
void RowListModel::finishUpdate() {
    if (!touched_) return;
    touched_ = false;
    if (count() != countBefore_) emit countChanged();
    emit rowsChanged();
}

// Each row gets its own heap cell; replaceRows compares through the pointers with sameRow, so
// equal values cause no reset even though every pointer is new.
void SessionListModel::setRows(std::vector<SessionRow> rows) {
    std::vector<std::unique_ptr<SessionRow>> held;
    held.reserve(rows.size());
    for (SessionRow& row : rows) held.push_back(std::make_unique<SessionRow>(std::move(row)));
    replaceRows(rows_, std::move(held));
}

// Announces the inserted row only; the count and rowsChanged wait for the caller's finishUpdate().
void SessionListModel::insertRow(size_t at, SessionRow row) {
    std::vector<std::unique_ptr<SessionRow>> one;
    one.push_back(std::make_unique<SessionRow>(std::move(row)));
    insertRowsAt(rows_, at, std::move(one));
}

void SessionListModel::removeRow(size_t at) { removeRowsAt(rows_, at, 1); }

// The move is announced first, so views see the same row travel rather than leave and enter; the
// value then changes in place only when it differs, which also skips allocating an equal row.
void SessionListModel::placeRow(size_t from, size_t to, SessionRow row) {
    moveRowTo(rows_, from, to);
    if (*rows_[to] != row) changeRowAt(rows_, to, std::make_unique<SessionRow>(std::move(row)));
}

namespace {

// Puts `added` among `rows` (both in the store's order) in runs, each through
// `insert(at, first, end)` (added[first, end) before rows[at]); those that
// would land at or past `limit` stay out.
template <class Insert>
void insertAmong(const std::vector<StoredEvent>& rows, std::vector<StoredEvent>& added, size_t limit, Insert insert) {
    // In store order, each run lands no earlier than the last one, so lower_bound can start from
    // the previous `at`.
    std::sort(added.begin(), added.end(), listedBefore);
    size_t at = 0, next = 0;
    while (next < added.size()) {
        // `rows` grows inside `insert`, so this search already sees the runs placed before.
        at = static_cast<size_t>(
            std::lower_bound(rows.begin() + static_cast<std::ptrdiff_t>(at), rows.end(), added[next], listedBefore) -
            rows.begin());
        // `added` is sorted and `at` only grows, so once one event lands at or past `limit`, every
        // later one would too, and all of them would be cut anyway.
        if (at >= limit) return;
        size_t end = next + 1;
        while (end < added.size() && (at == rows.size() || listedBefore(added[end], rows[at]))) ++end;
        insert(at, next, end);
        // The callback has put end - next rows before the old rows[at]; in the example `at` goes
        // from 1 to 3, which is r1 again.
        at += end - next;
        next = end;
    }
}

}  // namespace

// `changed` is set only by an insert, and a run is inserted only when it lands before `limit`;
// trimming alone never sets it.
bool addEvents(std::vector<StoredEvent>& rows, std::vector<StoredEvent> added, size_t limit) {
    bool changed = false;
    insertAmong(rows, added, limit, [&](size_t at, size_t first, size_t end) {
        rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(at),
                    std::make_move_iterator(added.begin() + static_cast<std::ptrdiff_t>(first)),
                    std::make_move_iterator(added.begin() + static_cast<std::ptrdiff_t>(end)));
        changed = true;
    });
    // A run may start before `limit` but stretch past it, and inserts push older rows down;
    // everything from `limit` on is cut here.
    if (rows.size() > limit) rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(limit), rows.end());
    return changed;
}

// Each run is one rowsInserted, rows pushed past `limit` leave in one removal, and finishUpdate()
// announces the count and rowsChanged once for the whole pass. With `limit` 0 nothing is inserted
// at all.
void StoredEventListModel::addRows(std::vector<StoredEvent> added, size_t limit) {
    insertAmong(rows_, added, limit, [&](size_t at, size_t first, size_t end) {
        insertRowsAt(rows_, at,
                     std::vector<StoredEvent>(
                         std::make_move_iterator(added.begin() + static_cast<std::ptrdiff_t>(first)),
                         std::make_move_iterator(added.begin() + static_cast<std::ptrdiff_t>(end))));
    });
    if (rows_.size() > limit) removeRowsAt(rows_, limit, rows_.size() - limit);
    finishUpdate();
}

void StoredEventListModel::updateRows(std::vector<StoredEvent> rows) {
    const auto newer = listedBefore;
    // rows_[0, at) is rows[0, next) throughout.
    size_t at = 0, next = 0;
    while (next < rows.size()) {
        // Same seq: the event stays, and changeRowAt emits dataChanged only when its value
        // differs, so an unchanged event announces nothing.
        if (at < rows_.size() && rows_[at].seq == rows[next].seq) {
            changeRowAt(rows_, at++, std::move(rows[next++]));
            continue;
        }
        // When both lists are in store order, a current row that sorts before the next wanted one
        // cannot turn up later in `rows`, so the whole run of such rows leaves in one removal.
        if (at < rows_.size() && newer(rows_[at], rows[next])) {
            // Rows that would come before the next one kept are gone.
            size_t end = at + 1;
            while (end < rows_.size() && newer(rows_[end], rows[next])) ++end;
            removeRowsAt(rows_, at, end - at);
            continue;
        }
        // New rows, as many as come before the next row already there.
        size_t end = next + 1;
        // The run stops at the first new row that sorts after rows_[at] or shares its seq; a
        // shared seq must meet rows_[at] in the first branch and change in place instead of
        // entering as a second copy.
        while (end < rows.size() && (at == rows_.size() || newer(rows[end], rows_[at])) &&
               (at == rows_.size() || rows[end].seq != rows_[at].seq))
            ++end;
        std::vector<StoredEvent> entering(std::make_move_iterator(rows.begin() + static_cast<std::ptrdiff_t>(next)),
                                          std::make_move_iterator(rows.begin() + static_cast<std::ptrdiff_t>(end)));
        // Taken before `entering` is moved from.
        const size_t count = entering.size();
        insertRowsAt(rows_, at, std::move(entering));
        at += count;
        next = end;
    }
    // What remains past `at` matched nothing; by the invariant rows_ now equals `rows`, even out
    // of order, where a kept event may leave and enter again. Example: current [c, a, b] and new
    // [b, c, a], with c newest: c leaves, [b, c] enters before a, a stays, and the old b leaves
    // here.
    removeRowsAt(rows_, at, rows_.size() - at);
    finishUpdate();
}

// An invalid or out-of-range index yields an empty QVariant.
QVariant SessionListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || static_cast<size_t>(index.row()) >= rows_.size()) return {};
    const SessionRow& row = *rows_[static_cast<size_t>(index.row())];
    const SessionSnapshot& s = row.session;
    switch (role) {
        // The display role falls through to the project label.
        case Qt::DisplayRole:
        case ProjectLabelRole: return qtext(isolateOutsideText(s.projectLabel()));
        case StorageIDRole: return qtext(s.id());
        case ProviderNameRole: return qtext(displayName(s.key.provider));
        case SessionIDRole: return qtext(s.key.sessionID);
        case StatusRole: return qtext(rawValue(row.shownStatus));
        // The shown status, not the stored one, as an int of the Sessions status enum.
        case DisplayStatusRole: return static_cast<int>(Sessions::qmlStatus(row.shownStatus));
        case IsTestRole: return s.origin == EventOrigin::test;
        case ProviderBadgeNameRole: return qtext(SessionViews::badgeName(s.key.provider));
        case StatusNameRole: return qtext(displayName(row.shownStatus));
        case StoredStatusRole: return qtext(rawValue(s.status));
        // Without attention the role is an empty QVariant rather than an empty string.
        case AttentionRole: return s.attention ? QVariant(qtext(rawValue(*s.attention))) : QVariant();
        case StatusSinceRole: return qdate(s.statusSince);
        case FirstSeenAtRole: return qdate(s.firstSeenAt);
        case LastSeenAtRole: return qdate(s.lastSeenAt);
        case CwdRole: return optionalText(s.cwd);
        case TtyRole: return optionalText(s.tty);
        case ExplanationRole: return qtext(row.explanation);
        case SessionEndedRole: return s.sessionEnded;
        case PromptCountRole: return static_cast<qlonglong>(s.promptCount);
        case EventCountRole: return static_cast<qlonglong>(s.eventCount);
        case LastEventTypeRole: return qtext(s.lastEventType);
        case EndReasonRole: return optionalText(s.endReason);
        default: return {};
    }
}

// The names QML delegates read roles by; the display role has none here.
QHash<int, QByteArray> SessionListModel::roleNames() const {
    return {
        {StorageIDRole, "storageID"},       {ProviderNameRole, "providerName"},
        {SessionIDRole, "sessionID"},       {StatusRole, "status"},
        {StatusNameRole, "statusName"},     {StoredStatusRole, "storedStatus"},
        {AttentionRole, "attention"},       {StatusSinceRole, "statusSince"},
        {FirstSeenAtRole, "firstSeenAt"},   {LastSeenAtRole, "lastSeenAt"},
        {CwdRole, "cwd"},                   {TtyRole, "tty"},
        {ProjectLabelRole, "projectLabel"}, {ExplanationRole, "explanation"},
        {SessionEndedRole, "sessionEnded"}, {PromptCountRole, "promptCount"},
        {EventCountRole, "eventCount"},     {LastEventTypeRole, "lastEventType"},
        {EndReasonRole, "endReason"},       {DisplayStatusRole, "displayStatus"},
        {IsTestRole, "isTest"},             {ProviderBadgeNameRole, "providerBadgeName"},
    };
}


QVariant StoredEventListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || static_cast<size_t>(index.row()) >= rows_.size()) return {};
    const StoredEvent& stored = rows_[static_cast<size_t>(index.row())];
    const AgentEvent& e = stored.event;
    switch (role) {
        case Qt::DisplayRole:
        case EventTypeRole: return qtext(e.eventType);
        case SeqRole: return static_cast<qlonglong>(stored.seq);
        case EventIDRole: return qtext(e.id.string());
        case ProviderNameRole: return qtext(displayName(e.provider));
        case IsTestRole: return e.origin == EventOrigin::test;
        case ProviderBadgeNameRole: return qtext(SessionViews::badgeName(e.provider));
        case CategoryRole: return qtext(rawValue(e.category));
        case AttentionRole: return e.attention ? QVariant(qtext(rawValue(*e.attention))) : QVariant();
        case SessionIDRole: return optionalText(e.sessionID);
        // The storage ID is built from the provider and the session ID, so it exists only when the
        // event has a session ID.
        case StorageIDRole:
            return e.sessionID ? QVariant(qtext(SessionKey(e.provider, *e.sessionID).storageID())) : QVariant();
        case TurnIDRole: return optionalText(e.turnID);
        case ObservedAtRole: return qdate(e.observedAt);
        case CwdRole: return optionalText(e.cwd);
        case TtyRole: return optionalText(e.tty);
        case NotificationTypeRole: return optionalText(e.detail.notificationType);
        case ToolNameRole: return optionalText(e.detail.toolName);
        case SessionSourceRole: return optionalText(e.detail.sessionSource);
        case EndReasonRole: return optionalText(e.detail.endReason);
        case ErrorTypeRole: return optionalText(e.detail.errorType);
        case EffectRole: return qtext(rawValue(stored.effect));
        case StatusAfterRole: return stored.statusAfter ? QVariant(qtext(rawValue(*stored.statusAfter))) : QVariant();
        case IngestedAtRole: return qdate(stored.ingestedAt);
        default: return {};
    }
}

QHash<int, QByteArray> StoredEventListModel::roleNames() const {
    return {
        {SeqRole, "seq"},
        {EventIDRole, "eventID"},
        {ProviderNameRole, "providerName"},
        {EventTypeRole, "eventType"},
        {CategoryRole, "category"},
        {AttentionRole, "attention"},
        {SessionIDRole, "sessionID"},
        {StorageIDRole, "storageID"},
        {TurnIDRole, "turnID"},
        {ObservedAtRole, "observedAt"},
        {CwdRole, "cwd"},
        {TtyRole, "tty"},
        {NotificationTypeRole, "notificationType"},
        {ToolNameRole, "toolName"},
        {SessionSourceRole, "sessionSource"},
        {EndReasonRole, "endReason"},
        {ErrorTypeRole, "errorType"},
        {EffectRole, "effect"},
        {StatusAfterRole, "statusAfter"},
        {IngestedAtRole, "ingestedAt"},
        {IsTestRole, "isTest"},
        {ProviderBadgeNameRole, "providerBadgeName"},
    };
}

}  // namespace harkwell

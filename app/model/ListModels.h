#pragma once
// Read-only list models the views bind to. A recomputed list replaces all its
// rows and resets only when they really differ; an update of a few rows (an
// ingestion pass) inserts, moves, removes and changes just those rows, so
// views redraw only what changed and keep their scroll position.

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>

#include <algorithm>
#include <iterator>
#include <memory>
#include <ranges>
#include <string>
#include <vector>

#include "core/sessions/SessionSnapshot.h"
#include "store/EventStore.h"

namespace harkwell {

struct SessionRow {
    SessionSnapshot session;
    SessionStatus shownStatus = SessionStatus::unknown;  // stale applied
    std::string explanation;

    bool operator==(const SessionRow&) const = default;
};

// Rows compare by what they hold, also where a list holds them by pointer.
template <class Row> bool sameRow(const Row& a, const Row& b) { return a == b; }
template <class Row> bool sameRow(const std::unique_ptr<Row>& a, const std::unique_ptr<Row>& b) { return *a == *b; }

// The count property and the rules shared by every list: reset only when the
// rows really differ; row by row, announce each row's change as it is made;
// announce the count and `rowsChanged` once per update.
class RowListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : count();
    }
    virtual int count() const = 0;

    // Ends an update made row by row: the count when it changed, then
    // `rowsChanged`, once for all its rows; nothing when no row changed.
    void finishUpdate();

signals:
    void countChanged();
    // The rows changed: replaced, or row by row (once per update).
    void rowsChanged();

protected:
    template <class Row> void replaceRows(std::vector<Row>& current, std::vector<Row> rows) {
        if (std::equal(rows.begin(), rows.end(), current.begin(), current.end(),
                       [](const Row& a, const Row& b) { return sameRow(a, b); }))
            return;
        const bool countChanges = rows.size() != current.size();
        beginResetModel();
        current = std::move(rows);
        endResetModel();
        if (countChanges) emit countChanged();
        emit rowsChanged();
    }

    // Row by row; each announces its own rows, finishUpdate() the rest.
    template <class Row> void insertRowsAt(std::vector<Row>& rows, size_t at, std::vector<Row> inserted);
    template <class Row> void removeRowsAt(std::vector<Row>& rows, size_t at, size_t count);
    template <class Row> void moveRowTo(std::vector<Row>& rows, size_t from, size_t to);
    template <class Row> void changeRowAt(std::vector<Row>& rows, size_t at, Row row);

private:
    // Notes the count before the first row of an update changes.
    void touch();

    bool touched_ = false;
    int countBefore_ = 0;
};

// The base is named in full: QML's type registration finds it by that name.
class SessionListModel : public harkwell::RowListModel {
    Q_OBJECT
public:
    enum Role {
        StorageIDRole = Qt::UserRole + 1,
        ProviderNameRole,
        SessionIDRole,
        StatusRole,  // as shown: stale for a silent working session
        DisplayStatusRole,  // the same as a Sessions::Status
        StatusNameRole,
        StoredStatusRole,
        AttentionRole,
        StatusSinceRole,
        FirstSeenAtRole,
        LastSeenAtRole,
        CwdRole,
        TtyRole,
        ProjectLabelRole,
        ExplanationRole,
        SessionEndedRole,
        PromptCountRole,
        EventCountRole,
        LastEventTypeRole,
        EndReasonRole,
        IsTestRole,
        ProviderBadgeNameRole,
    };

    using RowListModel::RowListModel;

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const override { return static_cast<int>(rows_.size()); }
    // The rows in order, each a `const SessionRow&`.
    auto rows() const {
        return std::views::transform(rows_, [](const std::unique_ptr<SessionRow>& row) -> const SessionRow& {
            return *row;
        });
    }
    void setRows(std::vector<SessionRow> rows);

    // Row by row, then finishUpdate(): `row` enters at `at`; the row at
    // `at` leaves; the row at `from` becomes `row` and moves to `to` (its
    // index once moved), announced as a move and, when it differs, a change.
    void insertRow(size_t at, SessionRow row);
    void removeRow(size_t at);
    void placeRow(size_t from, size_t to, SessionRow row);

private:
    // By pointer: a row that moves past many others moves only pointers.
    std::vector<std::unique_ptr<SessionRow>> rows_;
};

class StoredEventListModel : public harkwell::RowListModel {
    Q_OBJECT
public:
    enum Role {
        SeqRole = Qt::UserRole + 1,
        EventIDRole,
        ProviderNameRole,
        EventTypeRole,
        CategoryRole,
        AttentionRole,
        SessionIDRole,
        StorageIDRole,
        TurnIDRole,
        ObservedAtRole,
        CwdRole,
        TtyRole,
        NotificationTypeRole,
        ToolNameRole,
        SessionSourceRole,
        EndReasonRole,
        ErrorTypeRole,
        EffectRole,
        StatusAfterRole,
        IngestedAtRole,
        IsTestRole,
        ProviderBadgeNameRole,
    };

    using RowListModel::RowListModel;

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const override { return static_cast<int>(rows_.size()); }
    const std::vector<StoredEvent>& rows() const { return rows_; }
    void setRows(std::vector<StoredEvent> rows) { replaceRows(rows_, std::move(rows)); }
    // The same rows in the end, reached row by row: an event (by its seq)
    // in both stays and changes in place, the others leave or enter in
    // runs. Cheapest for lists in one order, as the store's newest-first
    // lists are; right for any.
    void updateRows(std::vector<StoredEvent> rows);
    // addEvents() on the rows, row by row.
    void addRows(std::vector<StoredEvent> added, size_t limit);

private:
    std::vector<StoredEvent> rows_;
};

// Events the store lists newest first (`rows`) with `added` ones, none of
// them among `rows`, each where the store would list it, keeping the first
// `limit`: what a newest-first list shows after a pass stored `added`.
// False when none of `added` is among the first `limit`.
bool addEvents(std::vector<StoredEvent>& rows, std::vector<StoredEvent> added, size_t limit);

template <class Row> void RowListModel::insertRowsAt(std::vector<Row>& rows, size_t at, std::vector<Row> inserted) {
    if (inserted.empty()) return;
    touch();
    beginInsertRows(QModelIndex(), static_cast<int>(at), static_cast<int>(at + inserted.size() - 1));
    rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(inserted.begin()),
                std::make_move_iterator(inserted.end()));
    endInsertRows();
}

template <class Row> void RowListModel::removeRowsAt(std::vector<Row>& rows, size_t at, size_t count) {
    if (count == 0) return;
    touch();
    beginRemoveRows(QModelIndex(), static_cast<int>(at), static_cast<int>(at + count - 1));
    const auto first = rows.begin() + static_cast<std::ptrdiff_t>(at);
    rows.erase(first, first + static_cast<std::ptrdiff_t>(count));
    endRemoveRows();
}

template <class Row> void RowListModel::moveRowTo(std::vector<Row>& rows, size_t from, size_t to) {
    if (from == to) return;
    touch();
    // Qt names the destination as the index before which the row goes, in
    // the list that still holds it.
    const int destination = static_cast<int>(to > from ? to + 1 : to);
    beginMoveRows(QModelIndex(), static_cast<int>(from), static_cast<int>(from), QModelIndex(), destination);
    const auto at = [&rows](size_t index) { return rows.begin() + static_cast<std::ptrdiff_t>(index); };
    if (to > from) std::rotate(at(from), at(from + 1), at(to + 1));
    else std::rotate(at(to), at(from), at(from + 1));
    endMoveRows();
}

template <class Row> void RowListModel::changeRowAt(std::vector<Row>& rows, size_t at, Row row) {
    if (sameRow(rows[at], row)) return;
    touch();
    rows[at] = std::move(row);
    const QModelIndex changed = index(static_cast<int>(at));
    emit dataChanged(changed, changed);
}

}  // namespace harkwell

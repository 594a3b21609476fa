#pragma once
// Read-only list models the views bind to. The app model recomputes the rows
// whenever an input of a list changes; a model resets only when its rows
// really differ, so views redraw only for real changes.

#include <QAbstractListModel>
#include <QHash>
#include <QByteArray>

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

// The count property and the rule shared by every list: reset only when the
// rows really differ, and announce the count only when it changes.
class RowListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : count();
    }
    virtual int count() const = 0;

signals:
    void countChanged();

protected:
    template <class Row> void replaceRows(std::vector<Row>& current, std::vector<Row> rows) {
        if (rows == current) return;
        const bool countChanges = rows.size() != current.size();
        beginResetModel();
        current = std::move(rows);
        endResetModel();
        if (countChanges) emit countChanged();
    }
};

// The base is named in full: QML's type registration finds it by that name.
class SessionListModel : public harkwell::RowListModel {
    Q_OBJECT
public:
    enum Role {
        StorageIDRole = Qt::UserRole + 1,
        ProviderRole,
        ProviderNameRole,
        SessionIDRole,
        OriginRole,
        StatusRole,  // as shown: stale for a silent working session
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
    };

    using RowListModel::RowListModel;

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const override { return static_cast<int>(rows_.size()); }
    const std::vector<SessionRow>& rows() const { return rows_; }
    void setRows(std::vector<SessionRow> rows) { replaceRows(rows_, std::move(rows)); }

private:
    std::vector<SessionRow> rows_;
};

class StoredEventListModel : public harkwell::RowListModel {
    Q_OBJECT
public:
    enum Role {
        SeqRole = Qt::UserRole + 1,
        EventIDRole,
        ProviderRole,
        ProviderNameRole,
        OriginRole,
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
    };

    using RowListModel::RowListModel;

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const override { return static_cast<int>(rows_.size()); }
    const std::vector<StoredEvent>& rows() const { return rows_; }
    void setRows(std::vector<StoredEvent> rows) { replaceRows(rows_, std::move(rows)); }

private:
    std::vector<StoredEvent> rows_;
};

}  // namespace harkwell

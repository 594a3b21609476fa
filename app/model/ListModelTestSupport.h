#pragma once
// What a view sees of a list model: a copy of some roles of every row, kept
// only from the model's announcements (resets, inserted, removed, moved and
// changed rows), so a test can check that the announcements alone lead to
// the model's rows. And the events of a list by their seq.

#include <QAbstractItemModel>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "store/EventStore.h"

namespace harkwell::testing {

class RowMirror {
public:
    RowMirror(QAbstractItemModel& model, const QList<QByteArray>& roles) : model_(model) {
        const auto names = model.roleNames();
        for (const QByteArray& role : roles) roles_.push_back(names.key(role));
        read();
        QObject::connect(&model, &QAbstractItemModel::modelReset, &context_, [this] {
            ++resets;
            read();
        });
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, &context_,
                         [this](const QModelIndex&, int first, int last) {
                             for (int row = first; row <= last; ++row) rows.insert(rows.begin() + row, text(row));
                         });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &context_,
                         [this](const QModelIndex&, int first, int last) {
                             rows.erase(rows.begin() + first, rows.begin() + last + 1);
                         });
        QObject::connect(&model, &QAbstractItemModel::rowsMoved, &context_,
                         [this](const QModelIndex&, int first, int last, const QModelIndex&, int destination) {
                             std::vector<QString> moved(rows.begin() + first, rows.begin() + last + 1);
                             rows.erase(rows.begin() + first, rows.begin() + last + 1);
                             // The destination counts the moved rows while they still stood.
                             const int at = destination > last ? destination - (last - first + 1) : destination;
                             rows.insert(rows.begin() + at, moved.begin(), moved.end());
                         });
        QObject::connect(&model, &QAbstractItemModel::dataChanged, &context_,
                         [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                             for (int row = topLeft.row(); row <= bottomRight.row(); ++row) rows[row] = text(row);
                         });
    }

    // The roles of every row as the model gives them now.
    std::vector<QString> current() const {
        std::vector<QString> all;
        for (int row = 0; row < model_.rowCount(); ++row) all.push_back(text(row));
        return all;
    }

    std::vector<QString> rows;
    int resets = 0;

private:
    void read() { rows = current(); }
    QString text(int row) const {
        QStringList parts;
        for (int role : roles_) parts << model_.data(model_.index(row, 0), role).toString();
        return parts.join(QLatin1Char('|'));
    }

    QAbstractItemModel& model_;
    std::vector<int> roles_;
    QObject context_;
};

// The seq of each event, in order.
inline std::vector<int64_t> seqs(const std::vector<StoredEvent>& events) {
    std::vector<int64_t> result;
    for (const StoredEvent& e : events) result.push_back(e.seq);
    return result;
}

}  // namespace harkwell::testing

#pragma once
// A read-only list of plain values for a screen: each role is a name and the
// function that reads it from a row, so the role names are one table in C++
// rather than keys a screen and a parser must agree on. The rows are the
// rules' own structs; a list resets only when they really differ.

#include <QByteArray>
#include <QHash>
#include <QVariant>

#include <functional>
#include <utility>
#include <vector>

#include "app/model/ListModels.h"

namespace harkwell {

template <class Row> class ValueListModel final : public RowListModel {
public:
    struct Role {
        QByteArray name;
        std::function<QVariant(const Row&)> value;
    };

    explicit ValueListModel(std::vector<Role> roles, QObject* parent = nullptr)
        : RowListModel(parent), roles_(std::move(roles)) {}

    int count() const override { return static_cast<int>(rows_.size()); }
    const std::vector<Row>& rows() const { return rows_; }
    void setRows(std::vector<Row> rows) { replaceRows(rows_, std::move(rows)); }

    QVariant data(const QModelIndex& index, int role) const override {
        const int column = role - Qt::UserRole;
        if (!index.isValid() || index.row() >= count() || column < 0 || column >= static_cast<int>(roles_.size()))
            return {};
        return roles_[static_cast<size_t>(column)].value(rows_[static_cast<size_t>(index.row())]);
    }

    QHash<int, QByteArray> roleNames() const override {
        QHash<int, QByteArray> names;
        for (size_t i = 0; i < roles_.size(); ++i) names.insert(Qt::UserRole + static_cast<int>(i), roles_[i].name);
        return names;
    }

private:
    std::vector<Role> roles_;
    std::vector<Row> rows_;
};

}  // namespace harkwell

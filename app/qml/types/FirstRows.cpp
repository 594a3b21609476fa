#include "app/qml/types/FirstRows.h"

namespace harkwell {

FirstRows::FirstRows(QObject* parent) : QSortFilterProxyModel(parent) {
    connect(this, &QAbstractItemModel::modelReset, this, &FirstRows::countChanged);
    connect(this, &QAbstractItemModel::layoutChanged, this, &FirstRows::countChanged);
    connect(this, &QAbstractItemModel::rowsInserted, this, &FirstRows::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &FirstRows::countChanged);
}

void FirstRows::setLimit(int value) {
    if (value == limit_) return;
    limit_ = value;
    invalidateRowsFilter();
    emit limitChanged();
    emit countChanged();
}

bool FirstRows::filterAcceptsRow(int sourceRow, const QModelIndex&) const { return sourceRow < limit_; }

}  // namespace harkwell

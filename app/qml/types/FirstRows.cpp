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

void FirstRows::setSourceModel(QAbstractItemModel* source) {
    for (const QMetaObject::Connection& connection : sourceRows_) disconnect(connection);
    sourceRows_.clear();
    QSortFilterProxyModel::setSourceModel(source);
    if (!source) return;
    // A row entering, leaving or moving ahead of the first ones shifts which
    // rows are first; the proxy itself only looks at the rows that moved.
    // Connected after the proxy's own handling, so views see its changes first.
    auto refilter = [this] { invalidateRowsFilter(); };
    sourceRows_.push_back(connect(source, &QAbstractItemModel::rowsInserted, this, refilter));
    sourceRows_.push_back(connect(source, &QAbstractItemModel::rowsRemoved, this, refilter));
    sourceRows_.push_back(connect(source, &QAbstractItemModel::rowsMoved, this, refilter));
}

}  // namespace harkwell

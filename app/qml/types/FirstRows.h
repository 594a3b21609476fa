/*
 * Filters by source position alone: a row passes when its index is below limit, so a zero or
 * negative limit shows nothing. count mirrors rowCount() and is re-signalled on every reset,
 * layout change, insert or removal.
 */
#pragma once
// The first `limit` rows of a source model (the tray panel's waiting sessions).

#include <QSortFilterProxyModel>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace harkwell {

class FirstRows : public QSortFilterProxyModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int limit READ limit WRITE setLimit NOTIFY limitChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    explicit FirstRows(QObject* parent = nullptr);
    int limit() const { return limit_; }
    void setLimit(int value);
    int count() const { return rowCount(); }
    void setSourceModel(QAbstractItemModel* source) override;
signals:
    void limitChanged();
    void countChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    // Zero until QML sets it, so the proxy starts empty.
    int limit_ = 0;
    std::vector<QMetaObject::Connection> sourceRows_;
};

}  // namespace harkwell

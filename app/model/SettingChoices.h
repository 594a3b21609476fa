#pragma once
// The choices of one picker, bound to the value it picks: a setting, or a
// list's agent filter. The rows are the choices' labels; the stored value is matched to a
// row here, by its typed value, so no value or label text goes to QML and
// back. A stored value that is no choice's selects no row, and only a row the
// user picks is written.

#include <QAbstractListModel>

#include <cstdint>
#include <functional>
#include <vector>

#include "app/views/SettingsViews.h"

namespace harkwell {

class SettingChoices final : public QAbstractListModel {
    Q_OBJECT
    // The row showing the stored value; -1 when none does.
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
public:
    enum Role { LabelRole = Qt::UserRole + 1 };

    // `stored` reads the setting, `store` assigns it; the owner calls
    // `storedChanged` whenever the setting changes.
    SettingChoices(std::vector<Choice> choices, std::function<int64_t()> stored,
                   std::function<void(int64_t)> store, QObject* parent = nullptr);

    const std::vector<Choice>& choices() const { return choices_; }
    int currentIndex() const;
    // Stores the row's value; a row out of range stores nothing.
    Q_INVOKABLE void pick(int row);
    void storedChanged();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void currentIndexChanged();

private:
    std::vector<Choice> choices_;
    std::function<int64_t()> stored_;
    std::function<void(int64_t)> store_;
    int currentIndex_ = -1;
};

}  // namespace harkwell

#pragma once
// Helpers shared by the app model's flow files. Not for use outside app/model.

#include <QDateTime>
#include <QString>

#include <string_view>

#include "app/model/AppModel.h"

namespace harkwell {

inline QString qtext(std::string_view value) {
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

inline QDateTime qdate(Date date) { return QDateTime::fromMSecsSinceEpoch(date.time_since_epoch().count(), Qt::UTC); }

template <class T> bool AppModel::assign(T& field, T value, void (AppModel::*changed)()) {
    if (field == value) return false;
    field = std::move(value);
    emit(this->*changed)();
    return true;
}

}  // namespace harkwell

#pragma once
// What the model's parts share when they hand values to QML: the Qt forms of
// plain values, and the assignment that notifies observers only of a change.

#include <QDateTime>
#include <QString>

#include <string_view>
#include <utility>

#include "core/capture/Date.h"

namespace harkwell {

inline QString qtext(std::string_view value) {
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

inline QDateTime qdate(Date date) { return QDateTime::fromMSecsSinceEpoch(date.time_since_epoch().count(), Qt::UTC); }

// Stores `value` and emits `owner`'s `changed` signal only when it differs;
// true when it did.
template <class Owner, class T>
bool assignNotifying(Owner* owner, T& field, T value, void (Owner::*changed)()) {
    if (field == value) return false;
    field = std::move(value);
    emit(owner->*changed)();
    return true;
}

}  // namespace harkwell

#pragma once
// What the model's parts share when they hand values to QML: the Qt forms of
// plain values (from the one conversions header, app/platform/QtValues.h),
// and the assignment that notifies observers only of a change.

#include <QObject>
#include <QStringList>

#include <string>
#include <utility>
#include <vector>

#include "app/platform/QtValues.h"

namespace harkwell {

inline QStringList qtextList(const std::vector<std::string>& values) {
    QStringList list;
    for (const std::string& value : values) list.append(qtext(value));
    return list;
}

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

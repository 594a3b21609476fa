#pragma once
// What the model's parts share when they hand values to QML: the Qt forms of
// plain values (from the one conversions header, app/platform/QtValues.h),
// and the assignment that notifies observers only of a change.

#include <QObject>

#include <utility>

#include "app/platform/QtValues.h"

namespace harkwell {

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

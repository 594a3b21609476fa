#pragma once
// Helpers shared by the app model's flow files. Not for use outside app/model.

#include <functional>
#include <memory>

#include "app/model/AppModel.h"
#include "app/model/PropertyValues.h"
#include "app/model/Sequence.h"
#include "app/platform/QtValues.h"

namespace harkwell {

template <class T> bool AppModel::assign(T& field, T value, void (AppModel::*changed)()) {
    return assignNotifying(this, field, std::move(value), changed);
}

}  // namespace harkwell

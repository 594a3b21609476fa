#pragma once
// What the integrations' flow files share. Not for use outside app/model.

#include <utility>

#include "app/model/Integrations.h"
#include "app/model/PropertyValues.h"

namespace harkwell {

template <class T> bool Integrations::assign(T& field, T value, void (Integrations::*changed)()) {
    return assignNotifying(this, field, std::move(value), changed);
}

}  // namespace harkwell

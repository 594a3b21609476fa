#pragma once
// The Unicode rules of the session search, from Qt's character tables.

#include "app/state/SessionLists.h"

namespace harkwell {

const TextFolding& qtTextFolding();

}  // namespace harkwell

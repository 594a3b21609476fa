#pragma once
// Short relative ages ("just now", "5 min ago", "2 h ago"), measured against
// the model clock so they advance with its ticks, not continuously.

#include <string>

#include "core/capture/Date.h"
#include "core/sessions/SessionSnapshot.h"

namespace harkwell::AgeFormatter {

// Past a day the age becomes the date itself, rendered by `formatDateTime`
// (the user's abbreviated date and short time).
std::string string(Date from, Date now, const TimeFormatter& formatDateTime);

}  // namespace harkwell::AgeFormatter

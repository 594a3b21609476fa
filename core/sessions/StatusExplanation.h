#pragma once
// One sentence per session saying why it has its status and what to do.
// SessionSnapshot::explanation forwards here.

#include <string>

#include "core/capture/Date.h"
#include "core/sessions/SessionSnapshot.h"

namespace harkwell {

// `formatTime` renders every time in the sentence; its text is used verbatim.
// `staleAfter` (seconds) is the same threshold displayStatus uses.
std::string statusExplanation(const SessionSnapshot& snapshot, Date now, double staleAfter,
                              const TimeFormatter& formatTime);

}  // namespace harkwell

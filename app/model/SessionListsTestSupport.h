#pragma once
// Sessions as the list tests need them: a status, when they were last seen,
// a folder, an origin and an agent; every other field left as a new
// snapshot has it.

#include <optional>
#include <string>

#include "core/sessions/SessionSnapshot.h"

namespace harkwell::testing {

// 2027-01-15 08:00:00 UTC.
inline const Date t0 = dateFromUnixSeconds(1'800'000'000);

// Its status began and it was first seen when it was last seen.
inline SessionSnapshot session(std::string id, SessionStatus status, Date lastSeen,
                               std::optional<std::string> cwd = "/work/api", EventOrigin origin = EventOrigin::live,
                               Provider provider = Provider::claudeCode) {
    SessionSnapshot s;
    s.key = SessionKey(provider, std::move(id));
    s.status = status;
    s.origin = origin;
    s.lastSeenAt = lastSeen;
    s.statusSince = lastSeen;
    s.firstSeenAt = lastSeen;
    s.cwd = std::move(cwd);
    return s;
}

}  // namespace harkwell::testing

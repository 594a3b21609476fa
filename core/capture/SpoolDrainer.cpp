#include "core/capture/SpoolDrainer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/capture/EventCoding.h"
#include "core/capture/FileIO.h"
#include "core/capture/PayloadNormalizer.h"
#include "core/capture/SpoolWriter.h"

namespace harkwell {

namespace {

bool activeFileHasData(const HarkwellPaths& paths) {
    struct stat st {};
    return ::lstat(paths.activeSpoolFile().c_str(), &st) == 0 && st.st_size > 0;
}

// An event stamped after `now` is still a real one: the hook stamped it with
// this machine's clock, which has been set back since (a time sync, a
// machine waking with a wrong clock). Kept at its own time it would sort
// after the events that followed it, and every later event of its session
// would look older than it and be refused as out of order. The segment's
// lines are in the order they were appended, so it happened before every line
// after it, and before every event of the segments spooled after this one: it
// is read as observed at the earliest of `limit` (at most `now`: the earliest
// time of those segments) and the times of the lines after it.
void readNoLaterThanWhatFollows(std::vector<AgentEvent>& events, Date now, Date limit) {
    Date bound = std::min(now, limit);
    for (auto event = events.rbegin(); event != events.rend(); ++event) {
        if (event->observedAt > now) event->observedAt = bound;
        bound = std::min(bound, event->observedAt);
    }
}

}  // namespace

std::vector<std::string> SpoolDrainer::claimPendingFiles() const {
    {
        SpoolLock lock(paths, lockTimeout);
        if (activeFileHasData(paths)) {
            std::string segment = paths.spoolDirectory() + "/" +
                                  SpoolFileName::make(SpoolFileName::Prefix::ingest, SpoolFileName::segmentTimeNow());
            if (::rename(paths.activeSpoolFile().c_str(), segment.c_str()) != 0) {
                throw SpoolError::io("claim", errno);
            }
        }
    }
    std::vector<std::string> result;
    for (auto& entry : SpoolFileName::pendingFiles(paths.spoolDirectory())) result.push_back(std::move(entry.url));
    return result;
}

SpoolReadResult SpoolDrainer::readEvents(const std::string& segment) const {
    return readEvents(segment, currentDate());
}

SpoolReadResult SpoolDrainer::readEvents(const std::string& segment, Date now) const {
    return readEvents(segment, now, now);
}

SpoolReadResult SpoolDrainer::readEvents(const std::string& segment, Date now, Date limit) const {
    std::string data = readOwnFile(segment);
    SpoolReadResult result;
    std::string_view rest(data);
    while (!rest.empty()) {
        size_t newline = rest.find('\n');
        std::string_view line = rest.substr(0, newline);
        rest.remove_prefix(newline == std::string_view::npos ? rest.size() : newline + 1);
        if (line.empty()) continue;
        // Longer than the hook ever writes: not even parsed.
        if (static_cast<int64_t>(line.size()) + 1 > hookMaxLineBytes) {
            ++result.invalidLineCount;
            continue;
        }
        try {
            AgentEvent event = EventCoding::decodeLine(line);
            if (event.schema > AgentEvent::currentSchema || !PayloadNormalizer::withinBounds(event)) {
                ++result.invalidLineCount;
                continue;
            }
            result.events.push_back(std::move(event));
        } catch (const DecodingError&) {
            ++result.invalidLineCount;
        } catch (const nlohmann::json::exception&) {
            ++result.invalidLineCount;
        }
    }
    readNoLaterThanWhatFollows(result.events, now, limit);
    return result;
}

void SpoolDrainer::remove(const std::string& segment) const {
    ::unlink(segment.c_str());
}

int64_t SpoolDrainer::pendingSegmentCount() const {
    int64_t count = activeFileHasData(paths) ? 1 : 0;
    return count + static_cast<int64_t>(SpoolFileName::pendingFiles(paths.spoolDirectory()).size());
}

}  // namespace harkwell

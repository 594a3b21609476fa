#include "core/capture/SpoolDrainer.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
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

// How far ahead of the reader's clock a line's time may lie. A clock set
// back (a time sync, a machine waking with a wrong clock) leaves real events
// stamped ahead of it, minutes or hours; a line stamped further ahead is not
// a time this machine's clock read, and kept it would stand as its session's
// latest event until the clock caught up.
constexpr auto furthestAhead = std::chrono::hours(24);

}  // namespace

std::vector<std::string> SpoolDrainer::claimPendingFiles() const {
    {
        SpoolLock lock(paths, lockTimeout);
        if (activeFileHasData(paths)) {
            std::string segment = paths.spoolDirectory() + "/" +
                                  SpoolFileName::make(SpoolFileName::Prefix::ingest,
                                                      SpoolFileName::nextSegmentTime(
                                                          SpoolFileName::pendingFiles(paths.spoolDirectory())));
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
            if (event.schema > AgentEvent::currentSchema || !PayloadNormalizer::withinBounds(event) ||
                event.observedAt > now + furthestAhead) {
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

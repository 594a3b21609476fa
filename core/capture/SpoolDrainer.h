#pragma once
// The reading side of the spool, used once per ingestion pass: claim the
// active file as an ingest segment, list every waiting segment oldest first,
// read each, and remove each once its events are stored. A pass that fails
// before removal leaves the segments for the next pass; the store skips event
// identifiers it already holds, so reading a segment twice is harmless.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/capture/AgentEvent.h"
#include "core/capture/HarkwellPaths.h"

namespace harkwell {

struct SpoolReadResult {
    std::vector<AgentEvent> events;  // in line order
    int64_t invalidLineCount = 0;    // non-empty lines that gave no event (newer schema included)

    bool operator==(const SpoolReadResult&) const = default;
};

struct SpoolDrainer {
    HarkwellPaths paths;
    double lockTimeout;  // seconds; the app and harkwellctl pass 2.0

    SpoolDrainer(HarkwellPaths paths, double lockTimeout) : paths(std::move(paths)), lockTimeout(lockTimeout) {}

    // Under the spool lock, renames a non-empty active file to an ingest
    // segment; then lists every segment in processing order. Throws
    // FileSystemError (spool folder) or SpoolError (open-lock, flock, claim, lock-timeout).
    std::vector<std::string> claimPendingFiles() const;

    // Reads one segment. Throws FileSystemError when the file cannot be read
    // (UnsafePathError for a link, a pipe, socket or device under a segment's
    // name, or a file of another user; none is ever followed or opened in
    // blocking mode); bad lines are counted, never thrown.
    SpoolReadResult readEvents(const std::string& segment) const;
    // The same at the reader's time `now`. A line is read only when it could
    // have come from the hook program: at most hookMaxLineBytes long, an
    // event within the normalizer's bounds (PayloadNormalizer::withinBounds)
    // and stamped no more than a day ahead of `now`; any other line is
    // counted invalid like a malformed one. Every event keeps the time its
    // line carries, also one stamped ahead of `now` by a clock set back
    // since: ordering them is the ingestion's business.
    SpoolReadResult readEvents(const std::string& segment, Date now) const;

    // Deletes the segment; a missing file or a failure is silently left.
    void remove(const std::string& segment) const;

    // Segments waiting, a non-empty active file counting as one. Takes no lock, creates nothing.
    int64_t pendingSegmentCount() const;
};

}  // namespace harkwell

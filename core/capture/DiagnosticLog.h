#pragma once
// The append-only text log (logs/helper.log, logs/app.log): one line per entry,
// "<ISO 8601 stamp> <sanitized message>\n". Writing never fails the caller.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "core/capture/Date.h"

namespace harkwell {

struct DiagnosticLog {
    std::string url;   // the log file
    int64_t maxBytes;  // above this size the file is moved to url + ".1" before the next entry

    // The size at which the hook's and the app's logs move aside: 256 KiB.
    static constexpr int64_t standardMaxBytes = 262'144;

    DiagnosticLog(std::string url, int64_t maxBytes) : url(std::move(url)), maxBytes(maxBytes) {}

    // Writes one entry stamped with `date`. Never throws. Writes nothing where
    // the log's folder is not a private folder of this user (see
    // HarkwellPaths::ensurePrivateDirectory) or the file not a regular file
    // of this user.
    void append(std::string_view message, Date date) const;

    // The message as it is written: the user's home folder as "~" (see
    // shortenHome), control characters
    // as spaces, invalid UTF-8 as U+FFFD, and more than maxLength characters cut
    // to maxLength followed by "…". A character is a base with its combining
    // marks (and joined emoji sequences); UTF-8 sequences are never split.
    static std::string sanitize(std::string_view message, size_t maxLength);
    // The same with an explicit home folder (empty or "/" replaces nothing).
    static std::string sanitize(std::string_view message, size_t maxLength, std::string_view homeFolder);

    // `text` with every occurrence of the home folder's path written as "~",
    // except where the next character could continue a folder name (a letter,
    // digit, ".", "_" or "-"): with home /home/al, "cwd=/home/al x",
    // "/home/al: EACCES" and "\"/home/al\"" are shortened, /home/alice is not.
    // An empty or root home replaces nothing. The log and the diagnostics
    // report both write paths through this.
    static std::string shortenHome(std::string_view text, std::string_view homeFolder);

    bool operator==(const DiagnosticLog&) const = default;
};

}  // namespace harkwell

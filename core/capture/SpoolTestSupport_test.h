/*
 * Test helpers: sampleEvent builds a fixed hook event, eventWithLineSize pads its type so its
 * spool line has an exact length, and readFile, writeFile and fileSize read, replace and measure
 * files, each reporting failure quietly rather than throwing.
 */
#pragma once
// Events of a chosen line length and small file helpers for the spool tests.

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "core/capture/AgentEvent.h"
#include "core/capture/EventCoding.h"

namespace harkwell::testing {

inline AgentEvent sampleEvent(std::string eventType = "Stop") {
    AgentEvent e;
    e.id = Uuid::random();
    e.provider = Provider::codexCLI;
    e.channel = EventChannel::hook;
    e.origin = EventOrigin::live;
    e.eventType = std::move(eventType);
    e.category = EventCategory::turnCompleted;
    e.sessionID = "session-1";
    e.observedAt = currentDate();
    e.cwd = "/work/project";
    e.adapterVersion = "0.1.0";
    return e;
}

// An event whose spool line (line feed included) is exactly `bytes` long.
inline AgentEvent eventWithLineSize(size_t bytes) {
    AgentEvent e = sampleEvent("");
    // The base is the line length with an empty event type. With a base of 180 and bytes 200, the
    // type becomes 20 'x' characters. This relies on each 'x' adding exactly one byte, and bytes
    // must be at least the base.
    size_t base = EventCoding::encodeLine(e).size();
    e.eventType = std::string(bytes - base, 'x');
    return e;
}

inline std::string readFile(const std::string& path) {
    std::string data;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // A file that cannot be opened reads as empty, the same as an empty file.
    if (fd < 0) return data;
    char buffer[65536];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) data.append(buffer, static_cast<size_t>(n));
    ::close(fd);
    return data;
}

inline void writeFile(const std::string& path, const std::string& data) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        // A failed or zero-byte write ends the loop with no error reported, leaving the file
        // short.
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
}

inline int64_t fileSize(const std::string& path) {
    struct stat st {};
    // Returns -1 when stat fails, for example when the file is missing.
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

}  // namespace harkwell::testing

// harkwell-hook: run by the agents once per hook event. Reads the payload,
// turns it into one event, notes the terminal it runs under, appends the event
// to the spool and pokes the app. It must never disturb the agent: it always
// exits with status 0, writes nothing to standard output or standard error
// (bar the version line) and ends itself after 3 seconds whatever happens.
// Failures leave one line in logs/helper.log.
//
// Every agent waits for this program on every event, so it links no iostreams
// and keeps its work to a few system calls.

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cxxabi.h>
#include <malloc.h>
#include <optional>
#include <sys/mman.h>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unistd.h>
#include <vector>

#include "core/capture/DiagnosticLog.h"
#include "core/capture/HarkwellPaths.h"
#include "core/capture/PayloadNormalizer.h"
#include "core/capture/SpoolSignal.h"
#include "core/capture/SpoolWriter.h"
#include "core/terminal/ControllingTerminal.h"

namespace harkwell {
namespace {

constexpr unsigned watchdogSeconds = 3;
constexpr size_t readChunkBytes = 65536;
constexpr int64_t logLimitBytes = 262144;

const SpoolConfiguration hookSpool{
    .maxActiveFileBytes = 2097152,
    .maxOverflowFiles = 8,
    .lockTimeout = 0.5,
    .maxLineBytes = 16384,
};

extern "C" void onWatchdog(int) { ::_exit(0); }

void startWatchdog() {
    struct sigaction action {};
    action.sa_handler = onWatchdog;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGALRM, &action, nullptr);
    ::alarm(watchdogSeconds);
    ::signal(SIGPIPE, SIG_IGN);
}

// Faults in the whole pages of [start, start + bytes), not past `end`, in one
// call. Only a speed-up: where the kernel lacks it nothing changes.
void populate(char* start, size_t bytes, const char* end) {
    static const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    auto from = (reinterpret_cast<uintptr_t>(start) + page - 1) & ~(page - 1);
    auto to = std::min(reinterpret_cast<uintptr_t>(start) + bytes, reinterpret_cast<uintptr_t>(end)) & ~(page - 1);
    if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
}

struct StandardInput {
    std::string_view data;
    bool truncated = false;
};

// Reads to the end even past the limit, so the agent's write never meets a
// closed pipe; a chunk that would take the payload past the limit is dropped.
// Each read of at most one chunk lands right behind the bytes kept so far, in
// static storage: the pages a small payload never reaches cost nothing, and
// the payload is never copied or regrown on its way to the parser.
StandardInput readStandardInput() {
    constexpr size_t limit = PayloadNormalizer::maxPayloadBytes;
    alignas(4096) static char storage[limit + readChunkBytes];
    StandardInput input;
    size_t kept = 0;
    size_t populated = 0;
    for (;;) {
        // Once a whole chunk has come the payload is a large one: fault the
        // next chunk's pages in with one call rather than one trap per page.
        if (kept >= readChunkBytes && kept + readChunkBytes > populated) {
            size_t from = std::max(kept, populated);
            populated = kept + readChunkBytes;
            populate(storage + from, populated - from, storage + sizeof storage);
        }
        ssize_t n = ::read(0, storage + kept, readChunkBytes);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        auto count = static_cast<size_t>(n);
        if (kept + count <= limit) {
            kept += count;
        } else {
            input.truncated = true;
        }
    }
    input.data = std::string_view(storage, kept);
    return input;
}

// The parser's buffers for a large payload come to a few times its size and
// are touched page by page: one fault each, and a TLB miss for nearly every
// page the lexer walks. Growing the heap once, asked to be backed by huge
// pages and populated in a single call, then handed back to malloc (which
// keeps it, see main) spares most of both. Small payloads skip all this.
void prepareHeapFor(size_t payloadBytes) {
    if (payloadBytes < 256 * 1024) return;
    constexpr uintptr_t hugePage = 2 << 20;
    size_t bytes = 6 * payloadBytes + hugePage;
    auto* block = static_cast<char*>(std::malloc(bytes));
    if (!block) return;
    auto from = (reinterpret_cast<uintptr_t>(block) + hugePage - 1) & ~(hugePage - 1);
    auto to = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(hugePage - 1);
    if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
    populate(block, bytes, block + bytes);
    std::free(block);
}

void writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text.remove_prefix(static_cast<size_t>(n));
    }
}

std::string typeName(const std::type_info& type) {
    int status = 0;
    char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && readable ? readable : type.name();
    std::free(readable);
    return name;
}

void run(int argc, char** argv) {
    EventOrigin origin = EventOrigin::live;
    std::optional<std::string> homeOverride;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        if (argument == "--test") {
            origin = EventOrigin::test;
        } else if (argument == "--home") {
            if (i + 1 < argc) homeOverride = argv[++i];
        } else if (argument == "--version") {
            writeAll(1, "harkwell-hook " + std::string(PayloadNormalizer::adapterVersion) + "\n");
            return;
        } else {
            positional.emplace_back(argument);
        }
    }

    HarkwellPaths paths(homeOverride ? *homeOverride : HarkwellPaths::defaultHome());
    DiagnosticLog log(paths.helperLogFile(), logLimitBytes);
    auto note = [&](const std::string& message) { log.append(message, currentDate()); };

    std::optional<PayloadSource> source;
    if (!positional.empty()) source = enumFromRaw<PayloadSource>(positional.front());
    if (!source) {
        note("helper: unknown or missing source argument; event ignored");
        return;
    }
    const std::string& word = positional.front();

    std::string_view payload;
    if (*source == PayloadSource::codexNotify) {
        if (positional.size() >= 2) payload = positional.back();
    } else {
        auto input = readStandardInput();
        if (input.truncated) {
            note("helper: " + word + " payload exceeded " + std::to_string(PayloadNormalizer::maxPayloadBytes) +
                 " bytes; event dropped");
            return;
        }
        payload = input.data;
        prepareHeapFor(payload.size());
    }

    AgentEvent event;
    try {
        event = PayloadNormalizer::normalize(payload, *source, origin, currentDate(), Uuid::random());
    } catch (const NormalizationError& error) {
        note("helper: " + word + " normalization failed: " + error.diagnosticCode());
        return;
    }

    event.tty = ControllingTerminal::deviceName(static_cast<int32_t>(::getpid()), ControllingTerminal::maxAncestors);

    try {
        SpoolWriter(paths, hookSpool).append(event);
    } catch (const SpoolError& error) {
        note("helper: " + word + " spool write failed: " + error.diagnosticCode());
        return;
    } catch (const std::exception& error) {
        note("helper: " + word + " unexpected error: " + typeName(typeid(error)));
        return;
    } catch (...) {
        note("helper: " + word + " unexpected error: unknown");
        return;
    }
    SpoolSignal::post(paths);
}

}  // namespace
}  // namespace harkwell

int main(int argc, char** argv) {
    harkwell::startWatchdog();
    // Parsing a large payload grows and frees buffers of up to a few MiB; from
    // the heap, freed pages are reused instead of each new buffer faulting in
    // fresh mapped pages. Nothing is given back before exit anyway.
    ::mallopt(M_MMAP_THRESHOLD, 64 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 64 << 20);
    ::mallopt(M_TOP_PAD, 1 << 20);
    try {
        harkwell::run(argc, argv);
    } catch (...) {
        // Out of memory and the like: the agent must still see a clean exit.
    }
    return 0;
}

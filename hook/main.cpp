// harkwell-hook: run by the agents once per hook event. Reads the payload,
// turns it into one event, notes the terminal it runs under, appends the event
// to the spool and pokes the app. It must never disturb the agent: it always
// exits with status 0, writes nothing to standard output or standard error
// (bar the version line) and ends itself after 3 seconds whatever happens.
// Failures leave one line in logs/helper.log.
//
// Every agent waits for this program on every event, so it is linked
// statically, links no iostreams and keeps its work to a few system calls.

#include <csignal>
#include <cstdlib>
#include <cxxabi.h>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unistd.h>
#include <vector>

#include "core/capture/DiagnosticLog.h"
#include "core/capture/FileIO.h"
#include "core/capture/HarkwellPaths.h"
#include "core/capture/PayloadNormalizer.h"
#include "core/capture/SpoolSignal.h"
#include "core/capture/SpoolWriter.h"
#include "core/terminal/ControllingTerminal.h"
#include "hook/PayloadMemory.h"

namespace harkwell {
namespace {


const SpoolConfiguration hookSpool{
    .maxActiveFileBytes = 2097152,
    .maxOverflowFiles = 8,
    .lockTimeout = 0.5,
    .maxLineBytes = hookMaxLineBytes,
};

extern "C" void onWatchdog(int) { ::_exit(0); }

void startWatchdog() {
    struct sigaction action {};
    action.sa_handler = onWatchdog;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGALRM, &action, nullptr);
    // A child inherits its parent's signal mask: started with SIGALRM blocked,
    // the alarm would stay pending and never end a run that hangs.
    sigset_t alarmOnly;
    sigemptyset(&alarmOnly);
    sigaddset(&alarmOnly, SIGALRM);
    ::sigprocmask(SIG_UNBLOCK, &alarmOnly, nullptr);
    // The app's ordering of events across a clock set back relies on this bound.
    ::alarm(hookRunSeconds);
}

std::string typeName(const std::type_info& type) {
    int status = 0;
    char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && readable ? readable : type.name();
    std::free(readable);
    return name;
}

struct CommandLine {
    bool version = false;
    EventOrigin origin = EventOrigin::live;
    std::optional<std::string> homeOverride;
    std::vector<std::string> positional;
};

// Options may stand anywhere; "--version" wins wherever it stands.
CommandLine parseCommandLine(int argc, char** argv) {
    CommandLine command;
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        if (argument == "--test") {
            command.origin = EventOrigin::test;
        } else if (argument == "--home") {
            if (i + 1 < argc) command.homeOverride = argv[++i];
        } else if (argument == "--version") {
            command.version = true;
            return command;
        } else {
            command.positional.emplace_back(argument);
        }
    }
    return command;
}

// One run of the program after its command line has been read: each step
// either hands the next its value or ends the run with one log line.
class HookRun {
public:
    explicit HookRun(const CommandLine& command)
        : command_(command),
          paths_(command.homeOverride ? *command.homeOverride : HarkwellPaths::defaultHome()),
          log_(paths_.helperLogFile(), DiagnosticLog::standardMaxBytes) {}

    std::optional<PayloadSource> source() {
        std::optional<PayloadSource> source;
        if (!command_.positional.empty()) source = enumFromRaw<PayloadSource>(command_.positional.front());
        if (!source) note("helper: unknown or missing source argument; event ignored");
        return source;
    }

    // codex-notify carries its payload as the last argument; the others on
    // standard input, which is then always read to its end.
    std::optional<std::string_view> payload(PayloadSource source) {
        if (source == PayloadSource::codexNotify) {
            if (command_.positional.size() >= 2) return command_.positional.back();
            return std::string_view();
        }
        StandardInput input = readStandardInput();
        if (input.truncated) {
            note("helper: " + word() + " payload exceeded " + std::to_string(PayloadNormalizer::maxPayloadBytes) +
                 " bytes; event dropped");
            return std::nullopt;
        }
        prepareHeapFor(input.data.size());
        return input.data;
    }

    std::optional<AgentEvent> normalize(std::string_view payload, PayloadSource source) {
        try {
            return PayloadNormalizer::normalize(payload, source, command_.origin, currentDate(), Uuid::random());
        } catch (const NormalizationError& error) {
            note("helper: " + word() + " normalization failed: " + error.diagnosticCode());
            return std::nullopt;
        }
    }

    void noteTerminal(AgentEvent& event) {
        event.tty =
            ControllingTerminal::deviceName(static_cast<int32_t>(::getpid()), ControllingTerminal::maxAncestors);
    }

    bool append(const AgentEvent& event) {
        try {
            SpoolWriter(paths_, hookSpool).append(event);
            return true;
        } catch (const SpoolError& error) {
            note("helper: " + word() + " spool write failed: " + error.diagnosticCode());
        } catch (const UnsafePathError& error) {
            // A folder or file that is not ours and private: said in words,
            // so the user can see what to put right.
            note("helper: " + word() + " spool write failed: " + error.what());
        } catch (const std::exception& error) {
            note("helper: " + word() + " unexpected error: " + typeName(typeid(error)));
        } catch (...) {
            note("helper: " + word() + " unexpected error: unknown");
        }
        return false;
    }

    void signalApp() { SpoolSignal::post(paths_); }

private:
    const std::string& word() const { return command_.positional.front(); }
    void note(const std::string& message) { log_.append(message, currentDate()); }

    const CommandLine& command_;
    HarkwellPaths paths_;
    DiagnosticLog log_;
};

void run(int argc, char** argv) {
    CommandLine command = parseCommandLine(argc, argv);
    if (command.version) {
        writeAll(STDOUT_FILENO, "harkwell-hook " + std::string(PayloadNormalizer::adapterVersion) + "\n");
        return;
    }
    HookRun hook(command);
    auto source = hook.source();
    if (!source) return;
    auto payload = hook.payload(*source);
    if (!payload) return;
    auto event = hook.normalize(*payload, *source);
    if (!event) return;
    hook.noteTerminal(*event);
    if (!hook.append(*event)) return;
    hook.signalApp();
}

}  // namespace
}  // namespace harkwell

int main(int argc, char** argv) {
    harkwell::startWatchdog();
    ::signal(SIGPIPE, SIG_IGN);
    // At a file-size limit (ulimit -f) a write past it would end the run by
    // SIGXFSZ, unlogged and with a signal status; ignored, the write fails
    // with EFBIG and takes the logged path like any other write error.
    ::signal(SIGXFSZ, SIG_IGN);
    harkwell::keepFreedMemory();
    try {
        harkwell::run(argc, argv);
    } catch (...) {
        // Out of memory and the like: the agent must still see a clean exit.
    }
    return 0;
}

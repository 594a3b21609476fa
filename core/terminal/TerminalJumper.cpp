#include "core/terminal/TerminalJumper.h"

#include <sys/stat.h>

#include <filesystem>
#include <vector>

#include "core/terminal/ControllingTerminal.h"
#include "core/terminal/EditorBridge.h"
#include "core/terminal/TerminalHost.h"

namespace harkwell {
namespace {

constexpr int32_t automationRefused = -1743;

// Runs `work` through the executor and hands its value to `then`. A step
// that throws (it should not) hands on a default value instead of losing
// the jump.
template <class T, class Work, class Then>
void offMainThread(JumpExecutor& executor, Work work, Then then) {
    auto slot = std::make_shared<T>();
    executor.detached(
        [slot, work = std::move(work)]() mutable {
            try {
                *slot = work();
            } catch (...) {
                *slot = T{};
            }
        },
        [slot, then = std::move(then)]() mutable { then(std::move(*slot)); });
}

}  // namespace

// One jump's state, kept alive by the step that runs next.
struct TerminalJumper::Jump : std::enable_shared_from_this<Jump> {
    std::shared_ptr<const Setup> setup;
    std::string tty;  // already valid under the device-name rule
    std::optional<std::string> folder;
    Done done;

    std::optional<RunningApp> host;
    std::vector<TerminalApp> candidates;
    size_t next = 0;
    std::optional<TerminalJumpResult> firstFailure;

    JumpPlatform& platform() const { return *setup->platform; }

    void finish(TerminalJumpResult result) {
        if (auto call = std::move(done)) call(std::move(result));
    }

    // 2. The host chain, off the main thread.
    void walk() {
        offMainThread<std::vector<TerminalHost::Process>>(
            *setup->executor,
            [processes = setup->processes, tty = tty] { return TerminalHost::hostChain(*processes, tty); },
            [self = shared_from_this()](std::vector<TerminalHost::Process> chain) { self->choose(chain); });
    }

    // 3.–7. What hosts the terminal decides how it is brought forward.
    void choose(const std::vector<TerminalHost::Process>& chain) {
        if (TerminalHost::isTmux(chain)) return finish(TerminalJumpResult::insideTmux());
        if (!platform().canActivate()) return finish(TerminalJumpResult::noSupportedTerminalRunning(true));
        for (const TerminalHost::Process& process : chain) {
            if ((host = platform().application(process))) break;
        }
        if (host) {
            if (host->terminal) return focus({*host->terminal});
            if (host->editor) return findEditorTerminal();
            return bringForward();
        }
        std::vector<TerminalApp> running;
        for (TerminalApp app : allCases<TerminalApp>()) {
            if (platform().isRunning(app)) running.push_back(app);
        }
        if (!running.empty()) return focus(std::move(running));
        if (!chain.empty()) return finish(TerminalJumpResult::noSupportedTerminalRunning());
        finish(TerminalJumpResult::tabNotFound(tty));
    }

    // Asks each terminal app in turn; the first success wins, else the first failure.
    void focus(std::vector<TerminalApp> apps) {
        candidates = std::move(apps);
        next = 0;
        askNext();
    }

    void askNext() {
        if (next >= candidates.size()) {
            return finish(firstFailure ? *firstFailure : TerminalJumpResult::tabNotFound(tty));
        }
        const TerminalApp app = candidates[next];
        offMainThread<int32_t>(
            *setup->executor, [platform = setup->platform, app] { return platform->automationPermission(app); },
            [self = shared_from_this()](int32_t status) { self->runScript(status); });
    }

    void recordFailure(TerminalJumpResult failure) {
        if (!firstFailure) firstFailure = std::move(failure);
    }

    void runScript(int32_t permission) {
        const TerminalApp app = candidates[next++];
        if (permission != 0) {
            recordFailure(permission == automationRefused
                              ? TerminalJumpResult::automationDenied(app)
                              : TerminalJumpResult::failed(app, "permission check returned " + std::to_string(permission)));
            return askNext();
        }
        auto source = focusScript(app, tty);
        if (!source) {
            recordFailure(TerminalJumpResult::failed(app, "the script could not be built"));
            return askNext();
        }
        ScriptRun run = platform().runScript(app, *source);
        if (run.error) {
            const int32_t code = run.error->code;
            if (code == automationRefused) {
                recordFailure(TerminalJumpResult::automationDenied(app));
            } else {
                recordFailure(TerminalJumpResult::failed(
                    app, run.error->briefMessage ? *run.error->briefMessage : "error " + std::to_string(code)));
            }
            return askNext();
        }
        if (run.answer == "found") return finish(TerminalJumpResult::focused(app));
        askNext();
    }

    // The editor's window record that lists a shell on this terminal, off the main thread.
    void findEditorTerminal() {
        offMainThread<std::optional<EditorBridge::Owner>>(
            *setup->executor,
            [processes = setup->processes, tty = tty, folder = setup->editorsFolder] {
                std::vector<int32_t> pids;
                for (const ProcessPair& pair : TerminalHost::processes(*processes, tty)) pids.push_back(pair.pid);
                return EditorBridge::owner(pids, EditorBridge::windows(folder));
            },
            [self = shared_from_this()](std::optional<EditorBridge::Owner> owner) { self->askEditor(owner); });
    }

    void askEditor(const std::optional<EditorBridge::Owner>& owner) {
        if (!owner) return bringForward();
        try {
            EditorBridge::requestTerminal(owner->shellPid, setup->editorRequestsFolder, setup->clock->now());
        } catch (...) {
            return bringForward();
        }
        // The request is on disk before the editor comes forward, so the
        // extension finds it when its window gains focus.
        platform().openInEditor(*host, openablePath(owner->window.openTarget()));
        std::string name = host->name ? *host->name : owner->window.appName ? *owner->window.appName : "The editor";
        finish(TerminalJumpResult::focusedEditorTerminal(std::move(name)));
    }

    // Only an absolute path that exists is handed to the editor: anything
    // else could be read as one of its options.
    static std::optional<std::string> openablePath(const std::optional<std::string>& target) {
        if (!target || !target->starts_with("/")) return std::nullopt;
        std::string path = std::filesystem::path(*target).lexically_normal().string();
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) return std::nullopt;
        return path;
    }

    // Raises the window naming the project, else brings the app forward. A
    // request is only a request: each is confirmed off the main thread before
    // the jump claims it, since a window manager may ignore it.
    void bringForward() {
        if (folder) {
            auto index = EditorWindowTitle::bestMatch(platform().windowTitles(*host), *folder, setup->homeFolder);
            if (index && platform().raiseWindow(*host, *index)) {
                return confirm(index, [](Jump& self, bool raised, std::optional<size_t> window) {
                    if (!raised) return self.activateApp();
                    self.platform().activate(*self.host, window);
                    self.finishBroughtForward(true);
                });
            }
        }
        activateApp();
    }

    void activateApp() {
        platform().activate(*host, std::nullopt);
        confirm(std::nullopt, [](Jump& self, bool active, std::optional<size_t>) {
            // Nothing came forward: the caller shows the session itself instead.
            if (!active) return self.finish(TerminalJumpResult::noSupportedTerminalRunning(true));
            self.finishBroughtForward(false);
        });
    }

    template <class Then>
    void confirm(std::optional<size_t> window, Then then) {
        offMainThread<bool>(
            *setup->executor,
            [platform = setup->platform, app = *host, window] { return platform->confirmActive(app, window); },
            [self = shared_from_this(), window, then](bool active) { then(*self, active, window); });
    }

    void finishBroughtForward(bool matchedWindow) {
        finish(TerminalJumpResult::broughtForward(host->name ? *host->name : "The app", matchedWindow,
                                                  host->editor.has_value()));
    }
};

TerminalJumper::TerminalJumper(Setup setup) : setup_(std::make_shared<const Setup>(std::move(setup))) {}

void TerminalJumper::jump(const std::optional<std::string>& tty, const std::optional<std::string>& folder,
                          Done done) const {
    auto name = ControllingTerminal::sanitize(tty);
    if (!name) {
        done(TerminalJumpResult::noTerminalRecorded());
        return;
    }
    auto state = std::make_shared<Jump>();
    state->setup = setup_;
    state->tty = *name;
    state->folder = folder;
    state->done = std::move(done);
    state->walk();
}

}  // namespace harkwell

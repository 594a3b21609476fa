#pragma once
// A desktop held in memory for jumper tests: which processes own windows,
// their titles, which terminal apps run and how they answer, and a journal of
// everything the jumper asked it to do. Also executors for the tests.

#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "core/terminal/TerminalJumper.h"

namespace harkwell::testing {

class FakeJumpPlatform final : public JumpPlatform {
public:
    bool activationAvailable = true;
    std::map<int32_t, RunningApp> apps;                       // by pid
    std::map<int32_t, std::vector<std::string>> titles;       // by pid
    std::set<TerminalApp> runningTerminals;
    std::map<TerminalApp, int32_t> permissions;               // missing: 0
    std::map<TerminalApp, ScriptRun> scripts;                 // missing: answers "missing"
    bool raiseSucceeds = true;
    // Whether the window manager honours a raise request, and an app's activation.
    bool raiseHonoured = true;
    bool activationHonoured = true;
    // What the jumper did, in order: "permission:iTerm2", "script:ghostty",
    // "raise:500:1", "confirm:500:1" (the raised window became active?),
    // "activate:500", "activate:500:raised", "confirm:500" (any of its
    // windows?), "open:500:/path", "open:500:-".
    std::vector<std::string> journal;
    // Called with every journal entry as it is written (tests check files at that moment).
    std::function<void(const std::string&)> onEntry;

    // Back to an empty desktop.
    void reset() {
        std::lock_guard lock(mutex_);
        activationAvailable = true;
        apps.clear();
        titles.clear();
        runningTerminals.clear();
        permissions.clear();
        scripts.clear();
        raiseSucceeds = true;
        raiseHonoured = true;
        activationHonoured = true;
        journal.clear();
        confirmThreads.clear();
        onEntry = nullptr;
    }

    RunningApp& addApp(int32_t pid, std::optional<std::string> name) {
        RunningApp& app = apps[pid];
        app.pid = pid;
        app.name = std::move(name);
        return app;
    }

    bool canActivate() override { return activationAvailable; }
    std::optional<RunningApp> application(const TerminalHost::Process& process) override {
        auto it = apps.find(process.pid);
        if (it == apps.end()) return std::nullopt;
        return it->second;
    }
    bool isRunning(TerminalApp app) override { return runningTerminals.contains(app); }
    int32_t automationPermission(TerminalApp app) override {
        note("permission:" + std::string(rawValue(app)));
        auto it = permissions.find(app);
        return it == permissions.end() ? 0 : it->second;
    }
    ScriptRun runScript(TerminalApp app, const std::string& source) override {
        note("script:" + std::string(rawValue(app)));
        lastScript = source;
        auto it = scripts.find(app);
        if (it == scripts.end()) return ScriptRun{std::nullopt, "missing"};
        return it->second;
    }
    std::vector<std::string> windowTitles(const RunningApp& app) override {
        auto it = titles.find(app.pid);
        return it == titles.end() ? std::vector<std::string>{} : it->second;
    }
    bool raiseWindow(const RunningApp& app, size_t index) override {
        note("raise:" + std::to_string(app.pid) + ":" + std::to_string(index));
        return raiseSucceeds;
    }
    void activate(const RunningApp& app, std::optional<size_t> raisedWindow) override {
        note("activate:" + std::to_string(app.pid) + (raisedWindow ? ":raised" : ""));
    }
    bool confirmActive(const RunningApp& app, std::optional<size_t> index) override {
        note("confirm:" + std::to_string(app.pid) + (index ? ":" + std::to_string(*index) : ""));
        std::lock_guard lock(mutex_);
        confirmThreads.insert(std::this_thread::get_id());
        return index ? raiseHonoured : activationHonoured;
    }
    void openInEditor(const RunningApp& editor, const std::optional<std::string>& path) override {
        note("open:" + std::to_string(editor.pid) + ":" + (path ? *path : "-"));
    }

    std::string lastScript;
    std::set<std::thread::id> confirmThreads;

private:
    void note(std::string entry) {
        std::lock_guard lock(mutex_);
        journal.push_back(entry);
        if (onEntry) onEntry(entry);
    }
    std::mutex mutex_;
};

// Runs every step at once, on the calling thread.
class InlineExecutor final : public JumpExecutor {
public:
    void detached(std::function<void()> work, std::function<void()> then) override {
        work();
        then();
    }
};

// Runs work on a thread of its own and queues `then` until drain() runs it
// on the caller's thread, as the app's event loop would.
class ThreadExecutor final : public JumpExecutor {
public:
    std::set<std::thread::id> workThreads;

    void detached(std::function<void()> work, std::function<void()> then) override {
        std::thread([&, work = std::move(work)] {
            work();
            std::lock_guard lock(mutex_);
            workThreads.insert(std::this_thread::get_id());
        }).join();
        queue_.push_back(std::move(then));
    }
    // Runs queued steps (and those they queue) until none is left.
    void drain() {
        while (!queue_.empty()) {
            auto step = std::move(queue_.front());
            queue_.pop_front();
            step();
        }
    }

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> queue_;
};

}  // namespace harkwell::testing

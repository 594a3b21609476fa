#pragma once
// Brings a session's terminal forward from the two facts its snapshot keeps:
// the terminal device name and the working directory. In order of
// preference: the exact tab of a scriptable terminal app, the exact
// integrated terminal of a VS Code-family editor through the extension's
// request files, or at least the app hosting the terminal, raising the
// window whose title names the project.
//
// The process-table walk, the permission checks, the reading of editor
// records and the wait for the window manager to show a raised window run
// off the main thread; everything else that touches the desktop runs on it.
// Every outcome is a TerminalJumpResult; nothing throws.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/capture/Date.h"
#include "core/capture/HarkwellPaths.h"
#include "core/terminal/TerminalJumpResult.h"
#include "core/terminal/platform/JumpPlatform.h"
#include "core/terminal/platform/ProcessTable.h"

namespace harkwell {

// Where the jumper's steps run: `work` off the calling (main) thread, then
// `then` back on it. An executor that is destroyed drops pending `then`s.
class JumpExecutor {
public:
    virtual ~JumpExecutor() = default;
    virtual void detached(std::function<void()> work, std::function<void()> then) = 0;
};

class TerminalJumper {
public:
    struct Setup {
        std::shared_ptr<JumpPlatform> platform;
        std::shared_ptr<const ProcessTable> processes;
        // Must outlive every jump it runs.
        JumpExecutor* executor = nullptr;
        std::string editorsFolder;          // window records
        std::string editorRequestsFolder;   // request files
        std::shared_ptr<const Clock> clock;
        std::string homeFolder;             // never a candidate in window titles
    };

    explicit TerminalJumper(Setup setup);

    using Done = std::function<void(TerminalJumpResult)>;
    // Runs one jump; `done` runs once, on the calling thread, unless the
    // executor was destroyed first. Jumps are independent of each other.
    void jump(const std::optional<std::string>& tty, const std::optional<std::string>& folder, Done done) const;

private:
    struct Jump;
    std::shared_ptr<const Setup> setup_;
};

}  // namespace harkwell

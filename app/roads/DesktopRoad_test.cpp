// The road of one permission request, as a user lives it, with every part
// real and run as a process on a private desktop: Xvfb with openbox, dunst on
// a private session bus, the built `harkwell`, the hook installed by
// `harkwellctl` and registered in ~/.claude/settings.json, run from the shell
// of an xterm as Claude Code runs it. The notification shows on dunst, its
// click brings exactly that xterm forward, and the app log says so.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/testing/DesktopPrograms.h"
#include "app/testing/DesktopSession.h"
#include "core/capture/TempFolder_test.h"

namespace harkwell::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string appProgram = HARKWELL_BINARY_DIR "/app/harkwell";
const std::string hookProgram = HARKWELL_BINARY_DIR "/hook/harkwell-hook";
const std::string ctlProgram = HARKWELL_BINARY_DIR "/ctl/harkwellctl";

class DesktopRoad : public ::testing::Test {
protected:
    TempFolder folder{"harkwell-road"};
    std::unique_ptr<DesktopSession> desktop;

    void SetUp() override {
        for (const std::string& program : {appProgram, hookProgram, ctlProgram})
            if (::access(program.c_str(), X_OK) != 0) GTEST_SKIP() << program << " is not built";
        desktop = std::make_unique<DesktopSession>(folder.path(),
                                                   DesktopOptions{.windowManager = true, .notificationDaemon = true});
        ASSERT_TRUE(desktop->ok()) << desktop->error();
    }

    // The hook as the user's set-up leaves it: harkwellctl copies the built
    // helper into the data folder and registers it with Claude Code. Returns
    // the command line Claude Code runs for `event`, as sh text.
    std::string installHook(const std::string& event) {
        auto helper = desktop->run({ctlProgram, "helper", "install", "--from", hookProgram});
        EXPECT_EQ(helper.status, 0) << helper.output;
        auto hooks = desktop->run({ctlProgram, "hooks", "install", "--provider", "claude", "--config", "default", "--yes"});
        EXPECT_EQ(hooks.status, 0) << hooks.output;
        const std::string settings = readTextFile(desktop->home() + "/.claude/settings.json");
        const auto config = nlohmann::json::parse(settings, nullptr, false);
        std::optional<nlohmann::json> handler;
        if (config.is_object() && config.contains("hooks") && config["hooks"].contains(event))
            for (const auto& group : config["hooks"][event])
                for (const auto& entry : group.value("hooks", nlohmann::json::array()))
                    if (entry.value("type", "") == "command") handler = entry;
        if (!handler) {
            ADD_FAILURE() << "no command handler for " << event << " in " << settings;
            return "false";
        }
        std::string line = shellQuoted(handler->value("command", ""));
        for (const auto& arg : handler->value("args", nlohmann::json::array()))
            line += " " + shellQuoted(arg.get<std::string>());
        return line;
    }
};

TEST_F(DesktopRoad, PermissionRequestInAnXtermNotifiesAndItsClickBringsThatXtermForward) {
    // The user's choice, stated rather than left to the default.
    writeAppSettings(*desktop, "jumpToTerminalOnClick=true\n");
    AppProcess app(*desktop, appProgram, {{"QT_QPA_PLATFORM", "xcb"}});
    ASSERT_GT(app.pid(), 0);

    const std::string hookCommand = installHook("PermissionRequest");
    EXPECT_NE(hookCommand.find(app.dataFolder() + "/bin/harkwell-hook"), std::string::npos) << hookCommand;

    // Running: it listens for the hook's wake-up signal.
    ASSERT_TRUE(DesktopSession::waitUntil([&] { return fs::exists(app.dataFolder() + "/spool/signal.sock"); }, 30s))
        << app.log();

    // The agent works in its project, in its own xterm; Claude Code runs the
    // hook from there with the request on standard input.
    const std::string sessionID = "7c1e9a52-3b84-4d0f-9e21-5a6f0c8d2b17";
    const std::string project = folder.path() + "/src/road-proj";
    fs::create_directories(project);
    const std::string payload = folder.path() + "/permission-request.json";
    std::ofstream(payload) << nlohmann::json{
        {"session_id", sessionID},
        {"transcript_path", desktop->home() + "/.claude/projects/road-proj/" + sessionID + ".jsonl"},
        {"cwd", project},
        {"permission_mode", "default"},
        {"hook_event_name", "PermissionRequest"},
        {"tool_name", "Bash"},
        {"tool_input", {{"command", "rm -rf build"}, {"description", "Remove the build folder"}}},
    }.dump();
    TerminalWindow agent =
        openTerminal(*desktop, "road-proj", "cd " + shellQuoted(project) + " && " + hookCommand + " < " + shellQuoted(payload));
    ASSERT_TRUE(agent.ok()) << "agent xterm: window " << agent.window << " tty '" << agent.tty << "'";
    // Meanwhile the user works in another window.
    TerminalWindow elsewhere = openTerminal(*desktop, "harkwell-elsewhere");
    ASSERT_TRUE(elsewhere.ok());
    ASSERT_TRUE(DesktopSession::waitUntil([&] { return desktop->activeWindow() == elsewhere.window; }));

    ASSERT_TRUE(DesktopSession::waitUntil([&] { return dunstctl(*desktop, {"count", "displayed"}) == "1"; }, 30s))
        << app.log();
    EXPECT_NE(app.log().find("app: notification delivered kind=attention"), std::string::npos) << app.log();
    EXPECT_EQ(desktop->activeWindow(), elsewhere.window) << "the notification took the focus";

    // The click.
    ASSERT_EQ(dunstctl(*desktop, {"action", "0"}), "");
    const std::string jump = "app: jump to terminal session=claudeCode|" + sessionID + " tty=" + agent.tty +
                             " result=brought-forward-window";
    EXPECT_TRUE(app.waitForLog(jump, 20s)) << app.log();
    EXPECT_TRUE(DesktopSession::waitUntil([&] { return desktop->activeWindow() == agent.window; }, 20s))
        << "active " << desktop->activeWindow() << ", the agent's xterm " << agent.window << ", the other "
        << elsewhere.window;

    // What the notification said, once closed.
    dunstctl(*desktop, {"close-all"});
    const std::string history = dunstctl(*desktop, {"history"});
    EXPECT_NE(history.find("\"Claude Code needs permission\""), std::string::npos) << history;
    EXPECT_NE(history.find("road-proj \u2014 waiting for approval to use Bash."), std::string::npos) << history;

    EXPECT_EQ(app.stop(), 0) << app.log();
    desktop->stop(agent.pid);
    desktop->stop(elsewhere.pid);
}

}  // namespace
}  // namespace harkwell::testing

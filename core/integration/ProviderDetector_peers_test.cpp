// Detection against the real agents: Claude Code and Codex CLI installed from
// the npm registry into a scratch prefix, found on PATH and probed for their
// versions exactly as on a user's machine.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "core/capture/TempFolder_test.h"
#include <unistd.h>

#include "core/integration/ProviderDetector.h"

namespace harkwell {
namespace {

namespace fs = std::filesystem;

std::string quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') quoted += "'\\''";
        else quoted += c;
    }
    return quoted + "'";
}

// Runs a shell command line, standard output to `log` and errors to `errors`
// (or also to `log`); true on exit status 0.
bool runLogged(const std::string& command, const fs::path& log, const std::optional<fs::path>& errors = {}) {
    std::string line = command + " >" + quote(log.string()) +
                       (errors ? " 2>" + quote(errors->string()) : std::string(" 2>&1")) + " </dev/null";
    return std::system(line.c_str()) == 0;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

class RealAgents : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (std::system("command -v npm >/dev/null 2>&1") != 0) {
            skipReason = "npm is not installed";
            return;
        }
        scratch = std::make_unique<testing::TempFolder>("harkwell-agents");
        prefix = scratch->path();
        // One quick look-up first, so an unreachable registry skips at once
        // instead of waiting out npm's retries.
        if (!runLogged("timeout 60 npm view --fetch-retries=0 --fetch-timeout=30000 --loglevel=error "
                       "@openai/codex version",
                       prefix / "view.log")) {
            skipReason = "the npm registry cannot be reached: " + readFile(prefix / "view.log");
            return;
        }
        const fs::path log = prefix / "npm.log";
        const std::string install = "timeout 240 npm install --no-audit --no-fund --loglevel=error --prefix " +
                                    quote(prefix.string()) + " @anthropic-ai/claude-code @openai/codex";
        if (!runLogged(install, log)) {
            installFailed = true;
            installLog = readFile(log);
        }
    }
    static void TearDownTestSuite() {
        scratch.reset();
    }

    void SetUp() override {
        if (!skipReason.empty()) GTEST_SKIP() << "Skipping the real-agent test: " << skipReason;
        ASSERT_FALSE(installFailed) << "npm install failed:\n" << installLog;
        for (const char* name : {"HOME", "PATH"}) {
            const char* value = std::getenv(name);
            saved[name] = value ? std::optional<std::string>(value) : std::nullopt;
        }
        // A scratch home, so nothing the agents might write lands in the real one.
        fs::create_directories(prefix / "home");
        setenv("HOME", (prefix / "home").c_str(), 1);
        const std::string path = (prefix / "node_modules/.bin").string() + ":" + saved["PATH"].value_or("/usr/bin:/bin");
        setenv("PATH", path.c_str(), 1);
    }
    void TearDown() override {
        for (const auto& [name, value] : saved) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
    }

    // What the agent itself prints on standard output for --version, read
    // without our runner. (Codex warns on standard error about a temporary home.)
    static std::string printedVersion(const fs::path& executable) {
        const fs::path out = prefix / "version.out", errors = prefix / "version.err";
        EXPECT_TRUE(runLogged("timeout 60 " + quote(executable.string()) + " --version", out, errors))
            << readFile(out) << readFile(errors);
        return readFile(out);
    }

    static inline std::unique_ptr<testing::TempFolder> scratch;
    static inline fs::path prefix;
    static inline std::string skipReason;
    static inline bool installFailed = false;
    static inline std::string installLog;
    std::map<std::string, std::optional<std::string>> saved;
};

TEST_F(RealAgents, BothAgentsAreDetectedWithTheVersionTheyPrint) {
    const auto detector = ProviderDetector::live(true);
    const std::map<Provider, std::string> names{{Provider::claudeCode, "claude"}, {Provider::codexCLI, "codex"}};
    for (const auto& [provider, name] : names) {
        const fs::path expectedPath = prefix / "node_modules/.bin" / name;
        auto printed = printedVersion(expectedPath);
        auto expectedVersion = ProviderDetector::sanitizeVersion(printed);
        ASSERT_TRUE(expectedVersion) << name << " printed: " << printed;

        auto detection = detector.detect(provider);
        SCOPED_TRACE(name);
        std::printf("%s detected: %s\n", name.c_str(), detection.version.value_or("(no version)").c_str());
        EXPECT_EQ(detection.state, ProviderDetection::State::installed);
        EXPECT_EQ(detection.executablePath, expectedPath.string());
        EXPECT_EQ(detection.version, expectedVersion);
        EXPECT_EQ(detection.evidence.front(), "Executable: " + expectedPath.string());
        EXPECT_EQ(detection.evidence.back(), "Version: " + *expectedVersion);
        // Each prints its version number: digits and dots somewhere in the line.
        EXPECT_NE(expectedVersion->find_first_of("0123456789"), std::string::npos) << *expectedVersion;
    }
}

}  // namespace
}  // namespace harkwell

// The diagnostics text from the model's state, a real store, spool folder and
// helper log.
#include <gtest/gtest.h>

#include "app/model/AppModel.h"
#include "app/model/Diagnostics.h"
#include "app/model/IntegrationTestSupport.h"
#include "app/model/Sessions.h"
#include "core/capture/DiagnosticLog.h"
#include "core/capture/EventCoding.h"

namespace harkwell {
namespace {

using namespace std::chrono_literals;
using testing::IntegrationFixture;
using testing::hookEvent;
using testing::waitFor;
using testing::writeText;

// Fixture pairing gtest with IntegrationFixture, which supplies the paths, options(), spool(),
// writeInstalled() and waitSettled() used below; the static helpers pick single lines out of the
// report text so each assertion checks one line.
class DiagnosticsTest : public ::testing::Test, protected IntegrationFixture {
protected:
    // Splits on '\n' and keeps empty pieces: "a\nb\n" gives "a", "b", "". Because the loop runs
    // while start <= size, an empty text still gives one empty line, so index 0 always exists.
    static std::vector<std::string> lines(const std::string& text) {
        std::vector<std::string> result;
        size_t start = 0;
        while (start <= text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            result.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return result;
    }
    // A path as the report shows it: the home folder of whoever runs the tests as "~".
    static std::string shown(const std::filesystem::path& path) {
        // Sanitized the same way the report sanitizes paths, so the expected strings match the
        // report whoever runs the tests.
        return DiagnosticLog::sanitize(path.string(), 400, userHomeFolder());
    }
    static std::string lineStarting(const std::string& text, const std::string& prefix) {
        for (const std::string& line : lines(text))
            if (line.starts_with(prefix)) return line;
        // A miss returns a text naming the prefix, so a failed EXPECT_EQ shows which line was
        // missing instead of an empty string.
        return "(no line " + prefix + ")";
    }
};

TEST_F(DiagnosticsTest, WithoutAStoreTheCountIsUnavailableNotZero) {
    // A directory where the database file should be keeps the store from opening, so the model
    // runs without ingestion.
    std::filesystem::create_directories(paths.databaseFile());
    AppModel model(options());
    ASSERT_TRUE(waitSettled(model));
    const std::string text = model.diagnostics().text();
    EXPECT_EQ(lineStarting(text, "Stored events: "), "Stored events: unavailable · pending spool segments: 0");
    EXPECT_EQ(lineStarting(text, "Sessions: "), "Sessions: none");
    EXPECT_EQ(lineStarting(text, "Last event: "), "Last event: never");
    EXPECT_EQ(lineStarting(text, "Notification permission: "), "Notification permission: Checking…");
    EXPECT_EQ(text.find("Recent helper diagnostics:"), std::string::npos) << "no helper log, no lines";
}

TEST_F(DiagnosticsTest, ReportsTheStoreTheAgentsAndTheHelperLog) {
    // A manual clock makes the stale threshold and the formatted timestamps below exact.
    auto clock = std::make_shared<testing::ManualClock>(currentDate());
    AppModelOptions o = options();
    o.clock = clock;
    o.bundledHelper = dir.filePath("nowhere/harkwell-hook").toStdString();  // complete entries count as ready
    writeInstalled(Provider::claudeCode);
    // The value of "Stop" is a string where the hook entries belong, so this file cannot be read
    // as an installation.
    writeText(codexHooks(), "{\"hooks\": {\"Stop\": \"x\"}}");
    writeText(paths.helperLogFile(), "2026-01-01T00:00:00.000Z helper: first\n\n2026-01-01T00:00:01.000Z helper: "
                                     "second\n");
    AppModel model(std::move(o));
    ASSERT_TRUE(waitSettled(model));

    // Stored sessions: one working at exactly the stale threshold, one a
    // second past it, one waiting.
    const Date now = clock->now();
    // Working sessions last seen at exactly now minus 15 minutes still count as working; one
    // second earlier they count as stale. Two events each for "edge" and "silent" plus the
    // attention event make the 5 stored events.
    const Date threshold = now - 15min;
    for (const auto& [id, at] : {std::pair{"edge", threshold}, std::pair{"silent", threshold - 1s}}) {
        spool(hookEvent(id, EventCategory::sessionStarted, at - 1s));
        spool(hookEvent(id, EventCategory::promptSubmitted, at));
    }
    spool(hookEvent("waits", EventCategory::attentionRequested, now - 2s, AttentionKind::permission));
    bool ingested = false;
    model.ingestNow("test", [&] { ingested = true; });
    ASSERT_TRUE(waitFor([&] { return ingested && model.sessions().stored().size() == 3; }));
    // Sets the model clock to `now` so that stale status is judged against the same instant the
    // expectations use.
    model.setNow(now);
    // One more file waiting in the spool.
    spool(hookEvent("later", EventCategory::sessionStarted, now));

    const std::string text = model.diagnostics().text();
    const auto all = lines(text);
    EXPECT_EQ(all[0], "Harkwell diagnostics (sanitized)");
    EXPECT_EQ(all[1].rfind("App " + AppModel::appVersion() + " · helper/adapter 0.1.0 · Linux", 0), 0u) << all[1];
    EXPECT_EQ(lineStarting(text, "Stored events: "), "Stored events: 5 · pending spool segments: 1");
    EXPECT_EQ(lineStarting(text, "Sessions: "), "Sessions: Working=1, Needs Attention=1, Stale=1");
    // The newest lastSeenAt among stored sessions: "waits" at now minus 2s is later than either
    // working session.
    EXPECT_EQ(lineStarting(text, "Last event: "), "Last event: " + EventCoding::formatTimestamp(now - 2s));
    EXPECT_EQ(lineStarting(text, "Claude Code: "),
              "Claude Code: configOnly · hooks file " + shown(claudeSettings()) +
                  " · integration Ready · waiting for the first event since setup at " +
                  EventCoding::formatTimestamp(now));
    // A broken file has no state and so no label; not ready, so no health either.
    EXPECT_EQ(lineStarting(text, "Codex CLI: "), "Codex CLI: configOnly · hooks file " + shown(codexHooks()));
    // The leading newline makes the match start at the beginning of a line; substr(recent + 1)
    // must then equal the whole rest of the text, so the section ends the report and the helper
    // log's blank line is absent.
    const size_t recent = text.find("\nRecent helper diagnostics:\n");
    ASSERT_NE(recent, std::string::npos);
    EXPECT_EQ(text.substr(recent + 1), "Recent helper diagnostics:\n  2026-01-01T00:00:00.000Z helper: first\n"
                                       "  2026-01-01T00:00:01.000Z helper: second");

    // Demo mode changes nothing of it.
    model.exploreDemo();
    // describeState reads only the stored sessions, so the demo samples now shown cannot change
    // the text.
    EXPECT_EQ(model.diagnostics().text(), text);

    // The QML form follows on request.
    QMetaObject::invokeMethod(&model.diagnostics(), "refresh");
    EXPECT_EQ(model.diagnostics().report().toStdString(), text);
    EXPECT_EQ(model.diagnostics().property("report").toString().toStdString(), text);
}

}  // namespace
}  // namespace harkwell

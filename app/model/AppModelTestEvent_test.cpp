// The test event with the hook program of this build installed in a scratch
// data folder, a real store, and stand-in programs for the failures.
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "app/model/AppModel.h"
#include "app/model/Integrations.h"
#include "app/model/IntegrationTestSupport.h"
#include "app/model/Sessions.h"

namespace harkwell {
namespace {

using namespace std::chrono_literals;
using testing::IntegrationFixture;
using testing::waitFor;
using testing::writeText;

// A program of our own at the installed hook program's place.
void installScript(const HarkwellPaths& paths, const std::string& script) {
    // Overwrites the installed helper's path with the given shell script, so the test event runs
    // that script instead of the hook program.
    testing::writeProgram(paths.installedHelper(), script);
}

::testing::AssertionResult runTest(AppModel& model, Provider provider) {
    // Ends when the test event's completion callback has run. Fails if waitFor gives up first.
    bool done = false;
    model.integrations().sendTestEvent(provider, [&] { done = true; });
    if (waitFor([&] { return done; })) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the test event did not end";
}

// Looks for test traces both among stored sessions, by the test ID prefix, and in the activity
// list, by event origin.
bool hasTestSession(const AppModel& model) {
    for (const SessionSnapshot& session : model.sessions().stored())
        if (session.key.sessionID.starts_with(IntegrationSetup::testSessionPrefix)) return true;
    for (const StoredEvent& stored : model.sessions().activity())
        if (stored.event.origin == EventOrigin::test) return true;
    return false;
}

class TestEventFlowTest : public ::testing::Test, protected IntegrationFixture {};

TEST_F(TestEventFlowTest, TheTestEventIsReceivedAndCleanedUp) {
    // The built hook program is installed, so the event really travels through the spool to the
    // store.
    installHook();
    AppModel model(options());
    ASSERT_TRUE(waitSettled(model));
    // Health records taken before the tests, to show afterwards that the tests left them
    // unchanged.
    const auto records = model.integrations().healthRecords();

    struct Case {
        Provider provider;
        std::string sentence;
    };
    const Case cases[] = {
        {Provider::claudeCode, "The next Claude Code event will arrive the same way."},
        {Provider::codexCLI, "Codex events will arrive the same way once you've trusted the hooks with /hooks in Codex."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.provider));
        // A fresh spy per provider, so its count covers only this provider's test.
        QSignalSpy testing(&model.integrations(), &Integrations::testingProvidersChanged);
        bool done = false;
        model.integrations().sendTestEvent(c.provider, [&] { done = true; });
        // The provider is marked as testing at once, before the event's completion.
        EXPECT_TRUE(model.integrations().testingProviders().contains(c.provider));
        ASSERT_TRUE(waitFor([&] { return done; }));
        EXPECT_FALSE(model.integrations().testingProviders().contains(c.provider));
        // Two signals: one when the provider enters the testing set and one when it leaves.
        EXPECT_EQ(testing.count(), 2);
        ASSERT_TRUE(model.integrations().testEventResults().contains(c.provider));
        const TestEventResult& result = model.integrations().testEventResults().at(c.provider);
        EXPECT_TRUE(result.succeeded) << result.message;
        // rfind with position 0 equal to 0 means the message starts with this text.
        EXPECT_EQ(result.message.rfind("Test event received in ", 0), 0u) << result.message;
        EXPECT_TRUE(result.message.ends_with(" ms. " + c.sentence)) << result.message;
        EXPECT_EQ(logCount("app: test event provider=" + std::string(rawValue(c.provider)) + " received in "), 1);
    }
    // No trace of the test sessions in the lists or the store, and no effect on health.
    EXPECT_FALSE(hasTestSession(model));
    // The received test event is not kept in the store.
    EXPECT_EQ(model.sessions().storedEventCount(), 0);
    EXPECT_EQ(model.integrations().healthRecords(), records);
}

TEST_F(TestEventFlowTest, OneTestPerAgentAtATimeAndTheLastResultStaysMeanwhile) {
    // The script reads and discards its input and exits 0 without delivering, so the first test
    // runs until waiting for the event gives up.
    installScript(paths, "cat >/dev/null; exit 0");  // runs, but delivers nothing
    AppModelOptions o = options();
    o.testEventPause = 20ms;
    AppModel model(std::move(o));
    ASSERT_TRUE(waitSettled(model));
    // A prior result for the same provider, which the second call below must leave alone.
    model.integrations().setTestEventResults({{Provider::claudeCode, {true, "earlier"}}});

    bool first = false, second = false;
    model.integrations().sendTestEvent(Provider::claudeCode, [&] { first = true; });
    // The spies are made after the first test began, so they count only what the second call
    // causes.
    QSignalSpy testing(&model.integrations(), &Integrations::testingProvidersChanged);
    QSignalSpy results(&model.integrations(), &Integrations::testEventResultsChanged);
    // A second test for a provider already testing completes at once, with no signal and no change
    // to results.
    model.integrations().sendTestEvent(Provider::claudeCode, [&] { second = true; });
    EXPECT_TRUE(second) << "the second test returns at once";
    EXPECT_EQ(testing.count(), 0);
    EXPECT_EQ(results.count(), 0);
    EXPECT_EQ(model.integrations().testEventResults().at(Provider::claudeCode).message, "earlier");
    ASSERT_TRUE(waitFor([&] { return first; }));
    // When the first test ends, its failure replaces the seeded result.
    EXPECT_FALSE(model.integrations().testEventResults().at(Provider::claudeCode).succeeded);
    // One log line: the refused second call logs nothing.
    EXPECT_EQ(logCount("app: test event provider=claudeCode"), 1);
}

// Every way a test can fail, with the text it leaves and its log line. Only
// the cases about the hook program's time limit shorten it: a shell script
// under load may well need more than a fraction of a second to run.
TEST(TestEventFailures, SayWhereToLook) {
    const std::string notReceived =
        "The helper ran, but no event reached Harkwell within 5 seconds. Check Diagnostics for the helper log.";
    // A sleep of 300 seconds, so only the time limit ends the program.
    const auto neverEnds = [](IntegrationFixture& f) { installScript(f.paths, "exec sleep 300"); };
    struct Case {
        std::string name;
        std::function<void(IntegrationFixture&)> prepare;
        std::string message;
        std::string logLine;
        std::optional<std::chrono::milliseconds> timeout;  // absent: the model's default
    };
    const std::vector<Case> cases = {
        {"hook program missing", [](IntegrationFixture&) {},
         "The helper could not run (No such file or directory). Use Repair to install it again.",
         "app: test event provider=claudeCode helper failed to run: No such file or directory", std::nullopt},
        {"hook program never ends", neverEnds,
         "The helper could not run (it did not finish within 0.3 s). Use Repair to install it again.",
         "app: test event provider=claudeCode helper failed to run: it did not finish within 0.3 s", 300ms},
        // The limit the app runs with, unless told otherwise.
        {"hook program never ends, default limit", neverEnds,
         "The helper could not run (it did not finish within 10 s). Use Repair to install it again.",
         "app: test event provider=claudeCode helper failed to run: it did not finish within 10 s", std::nullopt},
        {"hook program delivers nothing",
         [](IntegrationFixture& f) { installScript(f.paths, "cat >/dev/null; exit 0"); }, notReceived,
         "app: test event provider=claudeCode not received", std::nullopt},
        {"no store: the event is spooled but never stored",
         [](IntegrationFixture& f) {
             // The hook program works and spools the event, but the store is broken below.
             f.installHook();
             // A folder where the database file should be: the store cannot open.
             std::filesystem::create_directories(f.paths.databaseFile());
         },
         notReceived, "app: test event provider=claudeCode not received", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own fixture and data folder, so one case's files cannot affect the
        // next.
        IntegrationFixture f;
        c.prepare(f);
        AppModelOptions o = f.options();
        o.testEventPause = 5ms;
        // Only cases with a timeout shorten the limit; the others run with the model's default.
        if (c.timeout) o.testEventTimeout = *c.timeout;
        AppModel model(std::move(o));
        ASSERT_TRUE(f.waitSettled(model));
        ASSERT_TRUE(runTest(model, Provider::claudeCode));
        // The whole result is compared: failed, with exactly this message.
        EXPECT_EQ(model.integrations().testEventResults().at(Provider::claudeCode), (TestEventResult{false, c.message}));
        EXPECT_EQ(f.logCount(c.logLine), 1);
        // Each failure writes a single test event line, none besides the one above.
        EXPECT_EQ(f.logCount("app: test event"), 1);
        EXPECT_TRUE(model.integrations().testingProviders().empty());
    }
}

// Any exit status counts as a run: the stored event is the proof.
TEST_F(TestEventFlowTest, ANonZeroExitThatDeliveredStillCounts) {
    // Runs the built hook program with the same arguments, so the event is delivered, then exits
    // with status 3.
    installScript(paths, "'" + testing::builtHookProgram + "' \"$@\"; exit 3");
    AppModel model(options());
    ASSERT_TRUE(waitSettled(model));
    ASSERT_TRUE(runTest(model, Provider::codexCLI));
    EXPECT_TRUE(model.integrations().testEventResults().at(Provider::codexCLI).succeeded)
        << model.integrations().testEventResults().at(Provider::codexCLI).message;
    EXPECT_FALSE(hasTestSession(model));
}

}  // namespace
}  // namespace harkwell

// The test event: the app runs the installed hook program exactly as an agent
// would, with a session-start payload marked as a test, drives ingestion until
// that test session is stored, reports how long it took and removes it again.
//
//   sendTestEvent -> [hook program as a child, detached] -> testEventRan
//     -> lookForTestSession (ingest, look, pause; at most 50 times)
//     -> testSessionFound -> [delete the test session] -> reload -> finishTestEvent
#include "app/model/Integrations.h"

#include <QTimer>

#include <algorithm>
#include <cctype>

#include "app/model/Detached.h"
#include "app/model/PropertyValues.h"
#include "app/model/Sessions.h"
#include "core/integration/ProcessRunner.h"

namespace harkwell {

struct Integrations::TestEventRun {
    Provider provider;
    SessionKey key;
    std::chrono::steady_clock::time_point started;
    int attempts = 0;
    std::function<void()> done;
};

namespace {

constexpr int testEventAttempts = 50;

std::string agentSentence(Provider provider) {
    return provider == Provider::claudeCode
               ? "The next Claude Code event will arrive the same way."
               : "Codex events will arrive the same way once you've trusted the hooks with /hooks in Codex.";
}

std::string lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

void Integrations::setTestEventResults(std::map<Provider, TestEventResult> value) {
    assignNotifying(this, testEventResults_, std::move(value), &Integrations::testEventResultsChanged);
}

void Integrations::sendTestEvent(Provider provider, std::function<void()> done) {
    // One test per agent at a time; the earlier result stays until this one ends.
    if (testingProviders_.contains(provider)) {
        if (done) done();
        return;
    }
    auto testing = testingProviders_;
    testing.insert(provider);
    setTestingProviders(std::move(testing));

    const std::string sessionID = std::string(IntegrationSetup::testSessionPrefix) + lowercase(Uuid::random().string());
    auto run = std::make_shared<TestEventRun>(
        TestEventRun{provider, SessionKey(provider, sessionID), std::chrono::steady_clock::now(), 0, std::move(done)});
    const std::string payload =
        IntegrationSetup::testEventPayload(provider, sessionID, context_.paths.home).value_or("");
    std::vector<std::string> arguments = IntegrationSetup::testEventArguments(provider);
    // The hook program writes to the default data folder; a model kept
    // elsewhere (a test run) tells it where its spool is.
    if (context_.paths.home != HarkwellPaths::defaultHome()) {
        arguments.push_back("--home");
        arguments.push_back(context_.paths.home);
    }
    // The installed copy, never the app's own: that is what the agents run.
    // A hook program that never ends counts as not having run, so the agent
    // cannot stay "testing"; nor does quitting wait for it.
    const double timeout = std::chrono::duration<double>(context_.testEventTimeout).count();
    runDetached<ProcessRunner::FeedResult>(
        this, WorkPriority::userInitiated,
        [helper = context_.paths.installedHelper(), arguments, payload, timeout] {
            return ProcessRunner::feed(helper, arguments, payload, timeout);
        },
        [this, run](ProcessRunner::FeedResult ran) { testEventRan(run, ran.status, ran.error); }, outsideWorldPool());
}

void Integrations::testEventRan(const std::shared_ptr<TestEventRun>& run, const std::optional<int32_t>& status,
                            const std::string& error) {
    // Any exit status counts as a run: the proof is the stored event.
    if (!status) {
        finishTestEvent(run, {false, "The helper could not run (" + error + "). Use Repair to install it again."},
                        "helper failed to run: " + error);
        return;
    }
    lookForTestSession(run);
}

void Integrations::lookForTestSession(const std::shared_ptr<TestEventRun>& run) {
    ++run->attempts;
    // Returns after a full pass, or at once when a pass is already running
    // (which then runs once more) or there is no store.
    context_.ingest("setup-test", [this, run] {
        if (context_.hasStoredSession(run->key)) {
            testSessionFound(run);
            return;
        }
        if (run->attempts >= testEventAttempts) {
            // The test session stays if its event arrives later.
            finishTestEvent(run,
                            {false, "The helper ran, but no event reached Harkwell within 5 seconds. Check "
                                    "Diagnostics for the helper log."},
                            "not received");
            return;
        }
        QTimer::singleShot(context_.testEventPause, this, [this, run] { lookForTestSession(run); });
    });
}

void Integrations::testSessionFound(const std::shared_ptr<TestEventRun>& run) {
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - run->started).count();
    auto report = [this, run, elapsed] {
        const std::string ms = std::to_string(elapsed);
        finishTestEvent(run, {true, "Test event received in " + ms + " ms. " + agentSentence(run->provider)},
                        "received in " + ms + " ms");
    };
    // A failed deletion leaves a test session behind; the success stands.
    context_.deleteTestSession(run->key, report);
}

void Integrations::finishTestEvent(const std::shared_ptr<TestEventRun>& run, TestEventResult result,
                               const std::string& logTail) {
    auto results = testEventResults_;
    results[run->provider] = std::move(result);
    setTestEventResults(std::move(results));
    context_.log("app: test event provider=" + std::string(rawValue(run->provider)) + " " + logTail);
    auto testing = testingProviders_;
    testing.erase(run->provider);
    setTestingProviders(std::move(testing));
    if (run->done) run->done();
}

}  // namespace harkwell

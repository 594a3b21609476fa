#pragma once
// Shared pieces of the app tests: a temporary data folder and settings file,
// recording service seams, spool writing and log reading.

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/model/AppModel.h"
#include "app/model/SettingsTestSupport.h"
#include "app/platform/SingleInstance.h"
#include "core/capture/DiagnosticLog.h"
#include "core/capture/HarkwellPaths.h"
#include "core/capture/SpoolWriter.h"

namespace harkwell::testing {

struct Recorder {
    std::vector<std::string> calls;
    bool hotKeyResult = true;
    std::atomic<int> detections{0};  // detection passes, counted on the pool thread

    int countOf(const std::string& call) const {
        int n = 0;
        for (const auto& c : calls) n += c == call ? 1 : 0;
        return n;
    }
};

class RecordingServices final : public AppServices {
public:
    explicit RecordingServices(std::shared_ptr<Recorder> recorder) : r_(std::move(recorder)) {}
    bool registerHotKey(HotKeyChoice choice) override {
        r_->calls.push_back("hotKey:" + std::string(rawValue(choice)));
        return r_->hotKeyResult;
    }
    void setIslandShown(bool shown) override { r_->calls.push_back(shown ? "island:show" : "island:hide"); }
    void applyAppearance(AppearanceMode mode) override {
        r_->calls.push_back("appearance:" + std::string(rawValue(mode)));
    }
    void forceAppearance(bool light) override { r_->calls.push_back(light ? "force:light" : "force:dark"); }
    void quit() override { r_->calls.push_back("quit"); }

private:
    std::shared_ptr<Recorder> r_;
};

// A clock the test moves by hand; read from any thread.
class ManualClock final : public Clock {
public:
    explicit ManualClock(Date start) : millis_(start.time_since_epoch().count()) {}
    Date now() const override { return Date(std::chrono::milliseconds(millis_.load())); }
    void set(Date date) { millis_ = date.time_since_epoch().count(); }

private:
    std::atomic<int64_t> millis_;
};

// The hook program of this build.
inline const std::string builtHookProgram = HARKWELL_BINARY_DIR "/hook/harkwell-hook";

// A detector confined to `home`, with no search path and no version probes:
// no agent of the machine running the tests is ever found or started.
inline ProviderDetector scratchDetector(const std::string& home) {
    ProviderDetector detector = ProviderDetector::live(false);
    detector.homeDirectory = home;
    detector.searchPath = {};
    return detector;
}

// A data folder, settings file and home folder of its own for each test.
struct AppFixture : SettingsFileFixture {
    HarkwellPaths paths{dir.filePath("data").toStdString()};
    std::string home = dir.filePath("home").toStdString();
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();

    AppModelOptions options(std::vector<std::string> arguments = {"harkwell"}) {
        AppModelOptions o;
        o.paths = paths;
        o.settingsFile = settingsFile;
        o.arguments = std::move(arguments);
        o.services = std::make_unique<RecordingServices>(recorder);
        o.home = home;
        o.detector = [recorder = recorder, home = home] {
            ++recorder->detections;
            return scratchDetector(home);
        };
        o.bundledHelper = builtHookProgram;
        return o;
    }

    std::vector<std::string> logLines() const {
        std::vector<std::string> lines;
        QFile f(QString::fromStdString(paths.appLogFile()));
        if (!f.open(QIODevice::ReadOnly)) return lines;
        for (const QByteArray& line : f.readAll().split('\n')) {
            if (line.isEmpty()) continue;
            // Drop the time stamp.
            qsizetype space = line.indexOf(' ');
            lines.push_back(line.mid(space + 1).toStdString());
        }
        return lines;
    }

    // Lines that begin with `prefix`, whose paths are written as the log
    // writes them: a scratch folder inside the home folder shows as "~/...".
    int logCount(const std::string& prefix) const {
        const std::string logged = DiagnosticLog::shortenHome(prefix, userHomeFolder());
        int n = 0;
        for (const auto& line : logLines()) n += line.rfind(logged, 0) == 0 ? 1 : 0;
        return n;
    }

    void spool(const AgentEvent& event) const {
        SpoolWriter(paths, SpoolConfiguration{2'097'152, 8, 2.0, 16'384}).append(event);
    }
};

// The model's own tests, in the files they are split over.
class AppModelTest : public ::testing::Test, protected AppFixture {
protected:
    // A copy that holds the data folder's lock, as the app does, and polls often.
    AppModelOptions holdingOptions(SingleInstance& instance) {
        AppModelOptions o = options();
        o.pollInterval = std::chrono::milliseconds(100);
        o.instance = &instance;
        return o;
    }
};

inline AgentEvent hookEvent(std::string sessionID, EventCategory category, Date at,
                            std::optional<AttentionKind> attention = std::nullopt,
                            EventOrigin origin = EventOrigin::live) {
    AgentEvent e;
    e.id = Uuid::random();
    e.provider = Provider::claudeCode;
    e.origin = origin;
    e.category = category;
    e.eventType = category == EventCategory::sessionStarted       ? "SessionStart"
                  : category == EventCategory::attentionRequested ? "Notification"
                  : category == EventCategory::turnCompleted      ? "Stop"
                                                                  : "UserPromptSubmit";
    e.attention = attention;
    e.sessionID = std::move(sessionID);
    e.observedAt = at;
    e.cwd = "/work/project";
    e.adapterVersion = "0.1.0";
    return e;
}

// Waits, running the event loop, until `condition` holds; generous for loaded machines.
template <class F> bool waitFor(F condition, int timeoutMs = 30'000) {
    return QTest::qWaitFor(condition, timeoutMs);
}

// Runs the event loop until everything posted to it before this call has run.
inline bool runPosted() {
    QObject context;
    bool reached = false;
    QTimer::singleShot(0, &context, [&] { reached = true; });
    return waitFor([&] { return reached; });
}

// The positive sign that work queued before this call is over, before a
// check that nothing more came of it: the event loop has run what was posted
// to it, the model's database worker has finished what was queued on it, and
// the replies of that work have been handled.
inline bool drainQueued(AppModel* model = nullptr) {
    if (!runPosted()) return false;
    if (model && model->ingestion()) {
        bool replied = false;
        model->ingestion()->submit<Done>([](IngestionEngine&) { return Done{}; },
                                         [&](ServiceResult<Done>) { replied = true; });
        if (!waitFor([&] { return replied; })) return false;
    }
    return runPosted();
}

}  // namespace harkwell::testing

// The Sessions screen's response times over a large store: the whole app
// (model, QML, main window) rendered offscreen with the software backend,
// against a store of 1,000 sessions and 1,000,000 events. Each figure runs
// from the user's action to the first frame drawn after the screen shows
// its result:
//   - selecting a session until its timeline is on screen (the 300 newest of
//     its 1,000 events, loaded on the database worker);
//   - typing one character into the search field (or deleting it) until the
//     filtered list is on screen;
//   - resizing the window and moving the Activity list a screen until both
//     are on screen.
// Run through bench/app_views.sh, which seeds the store once and hands a
// fresh copy of it to this program in HARKWELL_BENCH_DATA.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

#include "app/model/Navigation.h"
#include "app/model/Sessions.h"
#include "app/shell/HarkwellApp.h"

namespace harkwell {
namespace {

using namespace std::chrono_literals;

QQuickItem* named(QQuickWindow* window, const QString& name) {
    std::function<QQuickItem*(QQuickItem*)> find = [&](QQuickItem* item) -> QQuickItem* {
        if (item->objectName() == name && item->isVisible()) return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* found = find(child)) return found;
        return nullptr;
    };
    return find(window->contentItem());
}

struct Bench {
    QTemporaryDir dir;
    std::unique_ptr<HarkwellApp> app;
    QQuickWindow* window = nullptr;
    int frames = 0;
    int listResets = 0;

    Bench() {
        const QString data = qEnvironmentVariable("HARKWELL_BENCH_DATA");
        if (data.isEmpty() || !QFile::exists(data + "/Harkwell.sqlite")) {
            std::fprintf(stderr, "HARKWELL_BENCH_DATA must name a seeded data folder (run bench/app_views.sh)\n");
            std::exit(2);
        }
        QFile settings(dir.filePath("Harkwell.conf"));
        settings.open(QIODevice::WriteOnly);
        // Retention off: the seeded store may be older than the default 30 days.
        settings.write("[General]\nwelcomeSeen=true\nretentionDays=0\n");
        settings.close();

        HarkwellAppOptions options;
        options.model.paths = HarkwellPaths(data.toStdString());
        options.model.settingsFile = settings.fileName();
        options.model.arguments = std::vector<std::string>{"harkwell"};
        options.model.home = dir.filePath("home").toStdString();
        // No agent of this machine is looked for or started.
        options.model.detector = [home = *options.model.home] {
            ProviderDetector detector = ProviderDetector::live(false);
            detector.homeDirectory = home;
            detector.searchPath = {};
            return detector;
        };
        options.model.pollInterval = 1h;
        options.model.tickInterval = 1h;
        app = std::make_unique<HarkwellApp>(std::move(options));
        window = app->mainWindow();
        QObject::connect(window, &QQuickWindow::frameSwapped, [this] { ++frames; });
        QObject::connect(static_cast<QAbstractItemModel*>(app->model().sessions().visibleModel()),
                         &QAbstractItemModel::modelReset, [this] { ++listResets; });
        if (!QTest::qWaitFor([&] { return app->model().started() && frames > 0; }, 120'000)) {
            std::fprintf(stderr, "the app did not start\n");
            std::exit(1);
        }
        QTest::qWait(500);
    }

    // Performs `act`, then runs the event loop until a frame is drawn while
    // `shown` holds: the main thread draws (software backend), so such a
    // frame shows it. Frames drawn inside `act` count too (a key press
    // processes events before it returns). The seconds the whole took.
    double untilDrawn(const std::function<void()>& act, const std::function<bool()>& shown) {
        QElapsedTimer clock;
        double drawnAt = -1;
        QMetaObject::Connection watch = QObject::connect(window, &QQuickWindow::frameSwapped, [&] {
            if (drawnAt < 0 && shown()) drawnAt = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        });
        clock.start();
        act();
        while (drawnAt < 0) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (clock.elapsed() > 30'000) {
                std::fprintf(stderr, "nothing was drawn within 30 s\n");
                std::exit(1);
            }
        }
        QObject::disconnect(watch);
        return drawnAt;
    }
};

// Made on first use, gone before the application object.
std::unique_ptr<Bench> theBench;
Bench& bench() {
    if (!theBench) theBench = std::make_unique<Bench>();
    return *theBench;
}

void BM_SelectSessionUntilItsTimelineIsDrawn(benchmark::State& state) {
    Bench& b = bench();
    AppModel& model = b.app->model();
    std::vector<std::string> ids;
    for (const SessionSnapshot& session : model.sessions().stored()) ids.push_back(session.id());
    size_t next = 0;
    size_t rows = 0;
    double slowest = 0;
    for (auto _ : state) {
        const std::string id = ids[next++ % ids.size()];
        if (model.navigation().selectedSessionID() == id) continue;
        const double seconds = b.untilDrawn([&] { model.navigation().setSelectedSessionID(id); }, [&] {
            const auto& events = model.sessions().selectedEvents();
            if (events.empty() || !events.front().event.sessionID ||
                SessionKey(events.front().event.provider, *events.front().event.sessionID).storageID() != id)
                return false;
            QQuickItem* timeline = named(b.window, "sessionTimeline");
            return timeline && timeline->property("count").toInt() == static_cast<int>(events.size());
        });
        rows = model.sessions().selectedEvents().size();
        slowest = std::max(slowest, seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["slowestMs"] = slowest * 1000;
    state.counters["sessions"] = static_cast<double>(model.sessions().stored().size());
    state.counters["storedEvents"] = static_cast<double>(model.sessions().storedEventCount());
    state.counters["timelineRows"] = static_cast<double>(rows);
}
BENCHMARK(BM_SelectSessionUntilItsTimelineIsDrawn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_SearchKeystrokeUntilTheListIsDrawn(benchmark::State& state) {
    Bench& b = bench();
    AppModel& model = b.app->model();
    QQuickItem* search = named(b.window, "sessionSearch");
    if (!search) {
        state.SkipWithError("no search field");
        return;
    }
    search->forceActiveFocus();
    bool typed = false;
    double slowest = 0;
    for (auto _ : state) {
        const int resets = b.listResets;
        // "7" keeps about a third of the sessions; deleting it shows them all again.
        const double seconds = b.untilDrawn(
            [&] {
                if (typed) QTest::keyClick(b.window, Qt::Key_Backspace);
                else QTest::keyClick(b.window, '7');
            },
            [&] { return b.listResets > resets; });
        typed = !typed;
        slowest = std::max(slowest, seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["slowestMs"] = slowest * 1000;
    state.counters["sessions"] = static_cast<double>(model.sessions().stored().size());
    state.counters["listResets"] = static_cast<double>(b.listResets);
}
BENCHMARK(BM_SearchKeystrokeUntilTheListIsDrawn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

// A keystroke's work without the key event and the drawing: the model's
// filtering and sorting and the list view's rebuild of its rows.
void BM_SearchTextModelOnly(benchmark::State& state) {
    AppModel& model = bench().app->model();
    bool typed = false;
    for (auto _ : state) {
        model.sessions().setSearchText(typed ? "" : "7");
        typed = !typed;
    }
    model.sessions().setSearchText("");
}
BENCHMARK(BM_SearchTextModelOnly)->Unit(benchmark::kMillisecond)->Iterations(200);

// The process's resident memory, in megabytes.
double residentMegabytes() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').front().toDouble() / 1024;
    return 0;
}

// The Activity list (the 400 newest events) as a person goes through it:
// the window resized between its minimum and its default size, then the list
// moved a screen down (or up, once at its end), each until the first frame
// drawn with the list laid out at the new size and place. The resident
// memory it took, and how many rows the list made, across all the steps.
void BM_ActivityResizeAndScrollUntilDrawn(benchmark::State& state) {
    Bench& b = bench();
    b.app->model().navigation().setSection(SidebarSection::activity);
    QQuickItem* list = nullptr;
    if (!QTest::qWaitFor([&] { return (list = named(b.window, "activityList")) && list->property("count").toInt() > 0; },
                         30'000)) {
        state.SkipWithError("no activity list");
        return;
    }
    QTest::qWait(200);
    // Rows made: children of the list's content not seen before (a freed
    // row's address may come back, so this counts low rather than high).
    auto* content = list->property("contentItem").value<QQuickItem*>();
    const QList<QQuickItem*> before = content->childItems();
    std::set<const QQuickItem*> seen(before.begin(), before.end());
    int made = 0;
    const QMetaObject::Connection watch = QObject::connect(content, &QQuickItem::childrenChanged, [&] {
        for (const QQuickItem* child : content->childItems()) made += seen.insert(child).second ? 1 : 0;
    });
    const QSize sizes[2] = {b.window->minimumSize(), b.window->size()};
    const double memoryBefore = residentMegabytes();
    bool down = true;
    size_t step = 0;
    double slowest = 0;
    for (auto _ : state) {
        const QSize size = sizes[step++ % 2];
        double seconds = b.untilDrawn([&] { b.window->resize(size); }, [&] {
            return b.window->size() == size && list->height() > 0;
        });
        if (list->property(down ? "atYEnd" : "atYBeginning").toBool()) down = !down;
        const double from = list->property("contentY").toDouble();
        const double first = list->property("originY").toDouble();
        const double last = first + list->property("contentHeight").toDouble() - list->height();
        const double to = std::clamp(from + (down ? 1 : -1) * list->height(), first, std::max(first, last));
        seconds += b.untilDrawn([&] { list->setProperty("contentY", to); },
                                [&] { return std::abs(list->property("contentY").toDouble() - to) < 0.5; });
        slowest = std::max(slowest, seconds);
        state.SetIterationTime(seconds);
        // The rows the list let go, freed as the app's event loop does.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QTest::qWait(200);
    QObject::disconnect(watch);
    state.counters["slowestMs"] = slowest * 1000;
    state.counters["rows"] = list->property("count").toDouble();
    state.counters["rowsMadePerStep"] = static_cast<double>(made) / std::max<size_t>(1, step) / 2;
    state.counters["memoryGrowthMB"] = residentMegabytes() - memoryBefore;
}
BENCHMARK(BM_ActivityResizeAndScrollUntilDrawn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace
}  // namespace harkwell

int main(int argc, char** argv) {
    // The rendered tests' conditions: offscreen, software, UTC, en_US.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    qputenv("TZ", "UTC");
    ::tzset();
    QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    }
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    harkwell::theBench.reset();
    return 0;
}

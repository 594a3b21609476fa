// The 30-second tick with 1,000 stored sessions: a tick that changes nothing
// the lists show must not recompute or reset any list; one that turns a
// working session stale does. Reports the time per tick and, as counters,
// the list resets and count announcements per tick.
// Build with -DHARKWELL_BUILD_BENCH=ON, then run build/<dir>/app/app_tick_bench.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>

#include "app/model/AppModel.h"
#include "app/model/Sessions.h"
#include "core/sessions/SessionReducer.h"
#include "store/EventStore.h"

namespace harkwell {
namespace {

using namespace std::chrono_literals;

class SettableClock final : public Clock {
public:
    Date now() const override { return Date(std::chrono::milliseconds(at.load())); }
    std::atomic<int64_t> at{currentDate().time_since_epoch().count()};
    void set(Date d) { at = d.time_since_epoch().count(); }
};

struct Bench {
    QTemporaryDir dir;
    std::shared_ptr<SettableClock> clock = std::make_shared<SettableClock>();
    std::unique_ptr<AppModel> model;
    Date base;
    int resets = 0;
    int counts = 0;

    Bench() {
        base = clock->now();
        HarkwellPaths paths(dir.filePath("data").toStdString());
        {
            // 1,000 sessions: one in ten waiting, two working (one of them
            // ten seconds short of turning stale), the rest completed.
            EventStore store(paths.databaseFile());
            const SessionReducer reducer(2.0);
            store.transaction([&] {
                for (int s = 0; s < 1000; ++s) {
                    std::optional<SessionSnapshot> snapshot;
                    const int kind = s % 10;
                    for (int e = 0; e < 3; ++e) {
                        AgentEvent event;
                        event.id = Uuid::random();
                        event.sessionID = "s" + std::to_string(s);
                        event.cwd = "/work/p" + std::to_string(s);
                        event.adapterVersion = "0.1.0";
                        event.observedAt = base - std::chrono::minutes(s == 1 ? 15 : 60 + s) + std::chrono::seconds(e) +
                                           (s == 1 ? 10s : 0s);
                        event.category = e == 0   ? EventCategory::sessionStarted
                                         : e == 1 ? EventCategory::promptSubmitted
                                         : kind == 0 ? EventCategory::attentionRequested
                                         : kind <= 2 ? EventCategory::activity
                                                     : EventCategory::turnCompleted;
                        if (event.category == EventCategory::attentionRequested) event.attention = AttentionKind::input;
                        event.eventType = "Bench";
                        auto r = reducer.reduce(std::move(snapshot), event);
                        store.insert(event, r.effect, r.current ? std::optional(r.current->status) : std::nullopt,
                                     event.observedAt);
                        snapshot = std::move(r.current);
                    }
                    store.upsert(*snapshot);
                }
            });
        }
        AppModelOptions options;
        options.paths = paths;
        options.settingsFile = dir.filePath("Harkwell.conf");
        options.arguments = std::vector<std::string>{"harkwell"};
        options.clock = clock;
        options.pollInterval = 1h;
        options.tickInterval = 1h;
        model = std::make_unique<AppModel>(std::move(options));
        QElapsedTimer waited;
        waited.start();
        while (!model->started() && waited.elapsed() < 60'000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        Sessions& sessions = model->sessions();
        for (QAbstractItemModel* list : std::initializer_list<QAbstractItemModel*>{
                 sessions.shownModel(), sessions.visibleModel(), sessions.attentionModel(), sessions.activityModel()})
            QObject::connect(list, &QAbstractItemModel::modelReset, [this] { ++resets; });
        QObject::connect(&sessions, &Sessions::countsChanged, [this] { ++counts; });
    }
};

Bench& bench() {
    static Bench b;
    return b;
}

void report(benchmark::State& state, Bench& b, int resets, int counts) {
    const double ticks = static_cast<double>(state.iterations());
    state.counters["listResetsPerTick"] = (b.resets - resets) / ticks;
    state.counters["countChangesPerTick"] = (b.counts - counts) / ticks;
    state.counters["sessions"] = static_cast<double>(b.model->sessions().stored().size());
}

// Two clock values 30 s apart on one day, with no status turning between them
// (the session closest to turning stale does so 12 s after `base`).
void BM_TickThatChangesNothing(benchmark::State& state) {
    Bench& b = bench();
    const int resets = b.resets, counts = b.counts;
    bool odd = false;
    for (auto _ : state) {
        b.model->setNow(b.base - (odd ? 30s : 60s));
        odd = !odd;
    }
    report(state, b, resets, counts);
}
BENCHMARK(BM_TickThatChangesNothing)->Unit(benchmark::kMicrosecond);

// Across the threshold of the one working session that is about to turn stale.
void BM_TickThatTurnsASessionStale(benchmark::State& state) {
    Bench& b = bench();
    const int resets = b.resets, counts = b.counts;
    bool odd = false;
    for (auto _ : state) {
        b.model->setNow(b.base + (odd ? 30s : 0s));
        odd = !odd;
    }
    report(state, b, resets, counts);
}
BENCHMARK(BM_TickThatTurnsASessionStale)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace harkwell

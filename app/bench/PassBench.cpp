// The model update of one ingestion pass: k changed sessions over N stored,
// handed to the sessions part as the pass's outcome, which applies them row
// by row to the session lists (every shown session, the visible ones, the
// waiting ones), with the counts, and the pass's events to the activity; each
// list model has a listener attached, as a view would. The time should grow
// with k and stay flat over N. For comparison, the full recompute every pass
// used to make. Reports, per pass, the rows the lists announced.
// Build with -DHARKWELL_BUILD_BENCH=ON, then run build/<dir>/app/app_pass_bench.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <map>
#include <memory>

#include "app/model/Sessions.h"

namespace harkwell {
namespace {

using namespace std::chrono_literals;

const Date base = dateFromUnixSeconds(1'800'000'000);

// One in a hundred stored sessions working, one in two hundred waiting, one
// in fifty failed, the rest completed, seen over the last 30 days.
SessionSnapshot storedSession(int64_t i) {
    SessionSnapshot s;
    s.key = SessionKey(i % 3 == 0 ? Provider::codexCLI : Provider::claudeCode,
                       "0199e86d-7e15-7c08-b4a9-" + std::to_string(100000000000 + i));
    s.status = i % 100 == 0   ? SessionStatus::working
               : i % 200 == 1 ? SessionStatus::needsAttention
               : i % 50 == 2  ? SessionStatus::failed
                              : SessionStatus::completed;
    s.lastSeenAt = base - std::chrono::seconds((i * 7919) % (30 * 86400));
    s.statusSince = s.lastSeenAt;
    s.firstSeenAt = s.lastSeenAt - 20min;
    s.cwd = "/home/dev/projects/project-" + std::to_string(i % 400);
    s.statusEventType = "Stop";
    s.eventCount = 60;
    return s;
}

// Counts what a view hears.
struct Listener {
    int64_t rows = 0;
    void attach(QAbstractItemModel& model) {
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, [this] { ++rows; });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [this] { ++rows; });
        QObject::connect(&model, &QAbstractItemModel::rowsMoved, [this] { ++rows; });
        QObject::connect(&model, &QAbstractItemModel::dataChanged, [this] { ++rows; });
        QObject::connect(&model, &QAbstractItemModel::modelReset, [this] { ++rows; });
    }
};

class FixedClock final : public Clock {
public:
    Date now() const override { return base; }
};

struct Pass {
    QTemporaryDir dir;
    DiagnosticLog log{dir.filePath("app.log").toStdString(), 1 << 20};
    Sessions sessions{SessionsContext{log, std::make_shared<FixedClock>(), std::make_shared<FixedOffsetCalendar>(),
                                      [] { return base; }, [] { return int64_t{15}; }}};
    Listener listener;
    int64_t passes = 0;
    int64_t seq = 1;

    explicit Pass(int64_t stored) {
        std::vector<SessionSnapshot> all;
        all.reserve(static_cast<size_t>(stored));
        for (int64_t i = 0; i < stored; ++i) all.push_back(storedSession(i));
        sessions.setSessions(std::move(all));
        for (QAbstractItemModel* model : {static_cast<QAbstractItemModel*>(sessions.shownModel()),
                                          static_cast<QAbstractItemModel*>(sessions.visibleModel()),
                                          static_cast<QAbstractItemModel*>(sessions.attentionModel()),
                                          static_cast<QAbstractItemModel*>(sessions.activityModel())})
            listener.attach(*model);
    }

    // The k sessions the agents are in take one event each: they go on
    // working, wait, or finish a turn, seen now.
    IngestionOutcome changes(int64_t k) {
        ++passes;
        IngestionOutcome outcome;
        const std::vector<SessionSnapshot>& stored = sessions.stored();
        for (int64_t agent = 0; agent < k; ++agent) {
            SessionSnapshot s = stored[static_cast<size_t>(agent * 37 % static_cast<int64_t>(stored.size()))];
            const int64_t step = (passes + agent) % 6;
            s.status = step == 5 ? SessionStatus::completed
                       : step == 3 ? SessionStatus::needsAttention
                                   : SessionStatus::working;
            s.lastSeenAt = base + std::chrono::milliseconds(passes * 50 + agent);
            if (step == 0 || step == 3 || step == 5) s.statusSince = s.lastSeenAt;
            ++s.eventCount;
            StoredEvent e;
            e.seq = seq++;
            e.event.sessionID = s.key.sessionID;
            e.event.provider = s.key.provider;
            e.event.observedAt = s.lastSeenAt;
            e.event.eventType = "PostToolUse";
            outcome.storedEvents.push_back(std::move(e));
            outcome.changedSessions.push_back(std::move(s));
        }
        outcome.claimedFiles = 1;
        outcome.newEvents = k;
        return outcome;
    }
};

void BM_PassAppliedRowByRow(benchmark::State& state) {
    Pass pass(state.range(0));
    const int64_t rows = pass.listener.rows;
    for (auto _ : state) {
        state.PauseTiming();
        const IngestionOutcome outcome = pass.changes(state.range(1));
        state.ResumeTiming();
        pass.sessions.apply(outcome);
    }
    state.counters["stored"] = static_cast<double>(pass.sessions.stored().size());
    state.counters["changed"] = static_cast<double>(state.range(1));
    state.counters["rowsPerPass"] =
        static_cast<double>(pass.listener.rows - rows) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PassAppliedRowByRow)
    ->ArgNames({"stored", "changed"})
    ->ArgsProduct({{1'000, 10'000, 100'000}, {1, 16, 64}})
    ->Unit(benchmark::kMicrosecond);

// What a pass cost the lists before: every row of every list made again.
void BM_PassAsAFullRecompute(benchmark::State& state) {
    Pass pass(state.range(0));
    std::map<std::string, size_t> positions;
    for (size_t i = 0; i < pass.sessions.stored().size(); ++i) positions[pass.sessions.stored()[i].id()] = i;
    for (auto _ : state) {
        state.PauseTiming();
        const IngestionOutcome outcome = pass.changes(16);
        state.ResumeTiming();
        // The whole session map copied from the store's worker, then every list.
        std::vector<SessionSnapshot> all = pass.sessions.stored();
        for (const SessionSnapshot& s : outcome.changedSessions) all[positions.at(s.id())] = s;
        pass.sessions.setSessions(std::move(all));
    }
    state.counters["stored"] = static_cast<double>(pass.sessions.stored().size());
}
BENCHMARK(BM_PassAsAFullRecompute)->ArgName("stored")->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace harkwell

// Ingestion throughput as the store grows, retention and the history reads.
//
// Each ingestion figure writes a batch of events into the spool of a
// temporary data folder (untimed) and times one full pass: claim, read,
// decode, one transaction, delete. The store is filled to 0, 100,000 and
// 1,000,000 events in turn (passes of 5,000 events, and passes of 10 as the
// app mostly sees them); retention then removes the oldest 10% of a copy of
// the 1,000,000-event store, and the newest 400 events and one session's
// timeline are read from it. Build with -DHARKWELL_BUILD_BENCH=ON, then run:
//   build/<dir>/store/store_bench [--benchmark_filter=...]
// HARKWELL_BENCH_LARGE=<n> replaces the largest level (for a quick run);
// HARKWELL_BENCH_FOLDER=<folder> keeps the growing store there between runs.
// A summary of events per second and the growth factor closes the output.

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/capture/SpoolWriter.h"
#include "core/sessions/Calendar.h"
#include "store/IngestionEngine.h"
#include "store/StoreTestSupport.h"

namespace harkwell {
namespace {

using Clock = std::chrono::steady_clock;

// This thread's CPU time: on a busy machine the wall time of a pass says as
// much about the neighbours as about the pass.
struct CpuSplit {
    double user = 0;
    double system = 0;
};
CpuSplit threadCpuSplit() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return CpuSplit{static_cast<double>(usage.ru_utime.tv_sec) + usage.ru_utime.tv_usec * 1e-6,
                    static_cast<double>(usage.ru_stime.tv_sec) + usage.ru_stime.tv_usec * 1e-6};
}


struct Rates {
    double wall = 0;  // events per second of wall time
    double cpu = 0;   // events per second of CPU time
};

constexpr int64_t kPassEvents = 5000;
// What the app usually sees: a pass per spool signal, a handful of events each.
constexpr int64_t kSmallPass = 10;
constexpr int kSessions = 200;

int64_t largeLevel() {
    if (const char* text = std::getenv("HARKWELL_BENCH_LARGE")) return std::max<int64_t>(std::atoll(text), 1000);
    return 1'000'000;
}

const Date kBase = Date{Milliseconds{1767225600000}};  // 2026-01-01T00:00:00Z

// The i-th event of an endless, realistic stream: 200 sessions of both
// agents, turns of prompt, tool activity, the odd permission request and a
// completion or failure, one event every 100 ms.
AgentEvent streamEvent(int64_t i) {
    static const EventCategory turn[] = {
        EventCategory::promptSubmitted, EventCategory::activity,      EventCategory::activity,
        EventCategory::attentionRequested, EventCategory::activity,   EventCategory::activity,
        EventCategory::activity,        EventCategory::turnCompleted, EventCategory::promptSubmitted,
        EventCategory::activity,        EventCategory::activity,      EventCategory::turnFailed,
    };
    AgentEvent e;
    e.id = Uuid::random();
    int session = static_cast<int>(i % kSessions);
    e.provider = session % 3 == 0 ? Provider::codexCLI : Provider::claudeCode;
    e.sessionID = "bench-session-" + std::to_string(session) + "-7f3a9c21";
    e.category = turn[(i / kSessions) % std::size(turn)];
    e.eventType = e.category == EventCategory::activity ? "PostToolUse" : "Event";
    if (e.category == EventCategory::attentionRequested) {
        e.attention = AttentionKind::permission;
        e.detail.toolName = "Bash";
    }
    e.observedAt = kBase + Milliseconds{i * 100};
    e.cwd = "/home/dev/projects/project-" + std::to_string(session % 17);
    e.tty = "pts/" + std::to_string(session % 40);
    e.adapterVersion = "0.1.0";
    return e;
}

Date afterEvent(int64_t i) { return kBase + Milliseconds{i * 100 + 1000}; }

const NotificationPreferences& preferences() {
    static const NotificationPreferences value = NotificationPreferences::defaults();
    return value;
}

const Calendar& calendar() {
    static const FixedOffsetCalendar value;
    return value;
}

// One data folder whose store only grows; benchmarks ask it for a level.
struct GrowingStore {
    testing::TempFolder dir;
    HarkwellPaths paths{folder(dir)};
    std::unique_ptr<IngestionEngine> engine = std::make_unique<IngestionEngine>(paths);
    int64_t next = engine->store().eventCount();  // index of the next stream event

    // HARKWELL_BENCH_FOLDER keeps the growing store between runs, so the
    // large level is filled once.
    static std::string folder(const testing::TempFolder& dir) {
        const char* kept = std::getenv("HARKWELL_BENCH_FOLDER");
        return kept != nullptr && *kept != '\0' ? std::string(kept) : dir.path();
    }

    void fillTo(int64_t level) {
        std::vector<AgentEvent> batch;
        while (next < level) {
            batch.clear();
            int64_t end = std::min(level, next + 20000);
            for (int64_t i = next; i < end; ++i) batch.push_back(streamEvent(i));
            engine->ingest(batch, preferences(), afterEvent(end), calendar());
            next = end;
        }
    }

    void spool(int64_t count) {
        SpoolWriter writer(paths, SpoolConfiguration{2097152, 1000000, 2.0, 16384});
        for (int64_t i = 0; i < count; ++i) writer.append(streamEvent(next + i));
        next += count;
    }
};

// Always a new temporary folder.
struct EmptyStore {
    testing::TempFolder dir;
    HarkwellPaths paths{dir.path()};
    std::unique_ptr<IngestionEngine> engine = std::make_unique<IngestionEngine>(paths);
    int64_t next = 0;

    void spool(int64_t count) {
        SpoolWriter writer(paths, SpoolConfiguration{2097152, 1000000, 2.0, 16384});
        for (int64_t i = 0; i < count; ++i) writer.append(streamEvent(next + i));
        next += count;
    }
};

GrowingStore& growing() {
    static GrowingStore store;
    return store;
}

std::map<int64_t, Rates> eventsPerSecond;  // by stored events before the pass
std::map<int64_t, Rates> smallPassRates;   // the same for passes of kSmallPass events

struct PassTotals {
    int64_t events = 0;
    double wall = 0;
    CpuSplit cpu;
};

// Times one pass over whatever the engine's spool holds.
void timePass(benchmark::State& state, IngestionEngine& engine, Date now, PassTotals& totals,
              int64_t expected = kPassEvents) {
    auto start = Clock::now();
    CpuSplit cpuStart = threadCpuSplit();
    IngestionOutcome outcome = engine.ingestPending(preferences(), now, calendar());
    CpuSplit cpuEnd = threadCpuSplit();
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(elapsed);
    if (outcome.newEvents != expected) state.SkipWithError("events were lost");
    totals.events += outcome.newEvents;
    totals.wall += elapsed;
    totals.cpu.user += cpuEnd.user - cpuStart.user;
    totals.cpu.system += cpuEnd.system - cpuStart.system;
}

void report(benchmark::State& state, int64_t level, const PassTotals& totals,
            std::map<int64_t, Rates>& rates = eventsPerSecond) {
    double events = static_cast<double>(totals.events);
    double cpu = totals.cpu.user + totals.cpu.system;
    state.SetItemsProcessed(totals.events);
    state.counters["events_per_s"] = events / totals.wall;
    state.counters["cpu_events_per_s"] = events / cpu;
    state.counters["us_per_event"] = totals.wall * 1e6 / events;
    state.counters["user_us_per_event"] = totals.cpu.user * 1e6 / events;
    state.counters["sys_us_per_event"] = totals.cpu.system * 1e6 / events;
    rates[level] = Rates{events / totals.wall, events / cpu};
}

void runPasses(benchmark::State& state, GrowingStore& store, int64_t level) {
    PassTotals totals;
    for (auto _ : state) {
        store.spool(kPassEvents);
        timePass(state, *store.engine, afterEvent(store.next), totals);
    }
    report(state, level, totals);
}

void BM_IngestIntoEmptyStore(benchmark::State& state) {
    // A fresh store for every pass, so every pass starts at 0.
    PassTotals totals;
    for (auto _ : state) {
        EmptyStore fresh;
        fresh.spool(kPassEvents);
        timePass(state, *fresh.engine, afterEvent(fresh.next), totals);
    }
    report(state, 0, totals);
}

void BM_IngestIntoStoreOf(benchmark::State& state) {
    int64_t level = state.range(0) < 0 ? largeLevel() : state.range(0);
    auto& store = growing();
    auto start = Clock::now();
    store.fillTo(level);
    double fill = std::chrono::duration<double>(Clock::now() - start).count();
    if (fill > 1) std::fprintf(stderr, "(filled the store to %lld events in %.1f s)\n", static_cast<long long>(level), fill);
    // One untimed pass first: the app's engine is long-lived, its page cache warm.
    store.spool(kPassEvents);
    store.engine->ingestPending(preferences(), afterEvent(store.next), calendar());
    runPasses(state, store, level);
}

void BM_SmallPasses(benchmark::State& state) {
    PassTotals totals;
    std::unique_ptr<EmptyStore> fresh;
    GrowingStore* store = nullptr;
    int64_t level = 0;
    if (state.range(0) == 0) {
        fresh = std::make_unique<EmptyStore>();
    } else {
        store = &growing();
        level = largeLevel();
        store->fillTo(level);
    }
    for (auto _ : state) {
        if (fresh) {
            fresh->spool(kSmallPass);
            timePass(state, *fresh->engine, afterEvent(fresh->next), totals, kSmallPass);
        } else {
            store->spool(kSmallPass);
            timePass(state, *store->engine, afterEvent(store->next), totals, kSmallPass);
        }
    }
    report(state, level, totals, smallPassRates);
}

std::filesystem::path largeCopy(GrowingStore& store, const std::string& name) {
    // A consistent copy of the large store: checkpoint, then copy the main file.
    store.engine->store().db().execute("PRAGMA wal_checkpoint(TRUNCATE)");
    auto target = std::filesystem::path(store.dir.path()) / name;
    std::filesystem::create_directories(target);
    std::filesystem::copy_file(store.paths.databaseFile(), target / "Harkwell.sqlite",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(target / "Harkwell.sqlite-wal");
    std::filesystem::remove(target / "Harkwell.sqlite-shm");
    return target;
}

void BM_RetentionOfTenPercent(benchmark::State& state) {
    auto& store = growing();
    store.fillTo(largeLevel());
    int64_t total = store.engine->store().eventCount();
    // Events are 100 ms apart from the start of the stream: the oldest tenth
    // ends at this observation time.
    Date cutoff = kBase + Milliseconds{(total / 10) * 100};
    Date now = cutoff + std::chrono::hours(24);
    for (auto _ : state) {
        state.PauseTiming();
        auto folder = largeCopy(store, "retention");
        {
            IngestionEngine copy{HarkwellPaths(folder.string())};
            state.ResumeTiming();
            int64_t deleted = copy.applyRetention(1, now);
            state.PauseTiming();
            state.counters["deleted"] = static_cast<double>(deleted);
        }
        std::filesystem::remove_all(folder);
        state.ResumeTiming();
    }
}

void BM_NewestEvents(benchmark::State& state) {
    auto& store = growing();
    store.fillTo(largeLevel());
    state.counters["stored"] = static_cast<double>(store.engine->store().eventCount());
    for (auto _ : state) {
        auto events = store.engine->store().events(std::nullopt, state.range(0));
        benchmark::DoNotOptimize(events);
    }
}

void BM_SessionTimeline(benchmark::State& state) {
    auto& store = growing();
    store.fillTo(largeLevel());
    SessionKey key(Provider::claudeCode, "bench-session-1-7f3a9c21");
    for (auto _ : state) {
        auto events = store.engine->store().events(key, 300);
        benchmark::DoNotOptimize(events);
    }
}

BENCHMARK(BM_IngestIntoEmptyStore)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IngestIntoStoreOf)->Arg(100000)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IngestIntoStoreOf)->Arg(-1)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmallPasses)->Arg(0)->Arg(-1)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NewestEvents)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SessionTimeline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RetentionOfTenPercent)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace harkwell

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    using harkwell::eventsPerSecond;
    using harkwell::smallPassRates;
    if (!eventsPerSecond.empty()) {
        std::printf("\nIngestion passes of %lld events:\n", static_cast<long long>(harkwell::kPassEvents));
        for (auto& [level, rate] : eventsPerSecond) {
            std::printf("  %9lld stored: %8.0f events/s (wall), %8.0f events/s (CPU)\n",
                        static_cast<long long>(level), rate.wall, rate.cpu);
        }
        if (eventsPerSecond.contains(0) && eventsPerSecond.size() > 1) {
            auto& [largest, rate] = *eventsPerSecond.rbegin();
            std::printf("  per-event cost at %lld stored: %.2fx (wall), %.2fx (CPU) that of an empty store\n",
                        static_cast<long long>(largest), eventsPerSecond[0].wall / rate.wall,
                        eventsPerSecond[0].cpu / rate.cpu);
        }
    }
    if (smallPassRates.size() == 2) {
        std::printf("\nIngestion passes of %lld events:\n", static_cast<long long>(harkwell::kSmallPass));
        for (auto& [level, rate] : smallPassRates) {
            std::printf("  %9lld stored: %8.0f events/s (wall), %8.0f events/s (CPU)\n",
                        static_cast<long long>(level), rate.wall, rate.cpu);
        }
        std::printf("  per-event cost at %lld stored: %.2fx (wall), %.2fx (CPU) that of an empty store\n",
                    static_cast<long long>(smallPassRates.rbegin()->first),
                    smallPassRates.begin()->second.wall / smallPassRates.rbegin()->second.wall,
                    smallPassRates.begin()->second.cpu / smallPassRates.rbegin()->second.cpu);
    }
    return 0;
}

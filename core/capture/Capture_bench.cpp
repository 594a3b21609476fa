// What one hook event costs in the capture core: normalizing a typical
// payload, appending its line under the spool lock, and reading a full
// 2 MiB segment back.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <stdlib.h>

#include "core/capture/DiagnosticLog.h"
#include "core/capture/EventCoding.h"
#include "core/capture/PayloadNormalizer.h"
#include "core/capture/SpoolDrainer.h"
#include "core/capture/SpoolSignal.h"
#include "core/capture/SpoolWriter.h"

using namespace harkwell;

namespace {

const char* kPayload =
    R"({"session_id":"0b7c1e9a-52d4-4a8f-b6e3-9d2f71c40a85","transcript_path":"/home/dev/.claude/projects/x.jsonl",)"
    R"("cwd":"/home/dev/shop","hook_event_name":"Notification","notification_type":"permission_prompt",)"
    R"("message":"Claude needs your permission to use Bash"})";

std::string makeTempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "harkwell-bench-XXXXXX").string();
    return ::mkdtemp(pattern.data());
}

AgentEvent sample() {
    return PayloadNormalizer::normalize(kPayload, PayloadSource::claudeCodeHook, EventOrigin::live, currentDate(),
                                        Uuid::random());
}

void BM_Normalize(benchmark::State& state) {
    Uuid id = Uuid::random();
    Date at = currentDate();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            PayloadNormalizer::normalize(kPayload, PayloadSource::claudeCodeHook, EventOrigin::live, at, id));
    }
}
BENCHMARK(BM_Normalize);

void BM_SpoolAppend(benchmark::State& state) {
    std::string folder = makeTempFolder();
    SpoolWriter writer(HarkwellPaths(folder), SpoolConfiguration{2097152, 8, 0.5, 16384});
    AgentEvent event = sample();
    for (auto _ : state) writer.append(event);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SpoolAppend);

void BM_SignalPostWithoutListener(benchmark::State& state) {
    std::string folder = makeTempFolder();
    HarkwellPaths paths(folder);
    HarkwellPaths::ensureDirectory(paths.spoolDirectory());
    for (auto _ : state) SpoolSignal::post(paths);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SignalPostWithoutListener);

void BM_LogAppend(benchmark::State& state) {
    std::string folder = makeTempFolder();
    DiagnosticLog log(folder + "/logs/helper.log", 262144);
    for (auto _ : state) log.append("helper: claude-code spool write failed: lock-timeout", currentDate());
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_LogAppend);

void BM_ReadFullSegment(benchmark::State& state) {
    std::string folder = makeTempFolder();
    HarkwellPaths paths(folder);
    SpoolWriter writer(paths, SpoolConfiguration{2097152, 8, 0.5, 16384});
    AgentEvent event = sample();
    int64_t lines = 2097152 / static_cast<int64_t>(EventCoding::encodeLine(event).size());
    for (int64_t i = 0; i < lines; ++i) writer.append(event);
    SpoolDrainer drainer(paths, 2.0);
    for (auto _ : state) benchmark::DoNotOptimize(drainer.readEvents(paths.activeSpoolFile()));
    state.counters["lines"] = static_cast<double>(lines);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ReadFullSegment)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

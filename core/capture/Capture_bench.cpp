// What one hook event costs in the capture core: normalizing a typical
// payload, appending its line under the spool lock, and reading a full
// 2 MiB segment back.

#include <benchmark/benchmark.h>

#include "core/capture/TempFolder_test.h"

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

// A typical small notification payload, shared by BM_Normalize and sample().
const char* kPayload =
    R"({"session_id":"0b7c1e9a-52d4-4a8f-b6e3-9d2f71c40a85","transcript_path":"/home/dev/.claude/projects/x.jsonl",)"
    R"("cwd":"/home/dev/shop","hook_event_name":"Notification","notification_type":"permission_prompt",)"
    R"("message":"Claude needs your permission to use Bash"})";


// One normalized event, which the append and read benchmarks write over and over.
AgentEvent sample() {
    return PayloadNormalizer::normalize(kPayload, PayloadSource::claudeCodeHook, EventOrigin::live, currentDate(),
                                        Uuid::random());
}

void BM_Normalize(benchmark::State& state) {
    // The id and date are made once, outside the loop, so the timing covers normalization alone
    // and not UUID generation or the clock.
    Uuid id = Uuid::random();
    Date at = currentDate();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            PayloadNormalizer::normalize(kPayload, PayloadSource::claudeCodeHook, EventOrigin::live, at, id));
    }
}
BENCHMARK(BM_Normalize);

// 1 MiB payloads, the most the hook reads: one long tool output string (what
// the hook latency script sends), and a tool response of many small nested
// objects, arrays, escapes and numbers, where structure rather than string
// bodies sets the pace. Both are validated in full; almost nothing is kept.
std::string largePayload(bool dense) {
    std::string text = R"({"session_id":"bench-session-0001","cwd":"/home/dev/project",)"
                       R"("hook_event_name":"PostToolUse","tool_name":"Bash","tool_response":)";
    // The tail closes what the opening started. For dense, every unit ends in ",", so "{}"
    // supplies a final element before "]" and "}" close the array and the object. For sparse,
    // "\"}}" ends the string, the stdout object and the outer object.
    const std::string tail = dense ? "{}]}" : "\"}}";
    text += dense ? "[" : "{\"stdout\":\"";
    const std::string unit = R"({"line":12,"text":"caf\u00e9 \"ok\"\n","ratio":-1.25e-3,"flags":[true,null]},)";
    // A unit is appended only while it and the tail still fit, so the result never exceeds
    // maxPayloadBytes. Sparse grows in 64-byte runs.
    while (text.size() + (dense ? unit.size() : 64) + tail.size() <= PayloadNormalizer::maxPayloadBytes) {
        text += dense ? unit : std::string(64, 'x');
    }
    text += tail;
    return text;
}

void BM_NormalizeMiB(benchmark::State& state) {
    const std::string payload = largePayload(state.range(0) != 0);
    Uuid id = Uuid::random();
    Date at = currentDate();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            PayloadNormalizer::normalize(payload, PayloadSource::claudeCodeHook, EventOrigin::live, at, id));
    }
    // Setting bytes processed lets the report show throughput for the 1 MiB inputs.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * payload.size()));
}
// Arg 0 selects the long-string payload and 1 the dense nested one.
BENCHMARK(BM_NormalizeMiB)->ArgName("dense")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_SpoolAppend(benchmark::State& state) {
    testing::TempFolder temp("harkwell-bench");
    const std::string& folder = temp.path();
    SpoolWriter writer(HarkwellPaths(folder), SpoolConfiguration{2097152, 8, 0.5, 16384});
    AgentEvent event = sample();
    // The same event is appended on every iteration, so the spool grows as the run goes on.
    for (auto _ : state) writer.append(event);
}
BENCHMARK(BM_SpoolAppend);

void BM_SignalPostWithoutListener(benchmark::State& state) {
    testing::TempFolder temp("harkwell-bench");
    const std::string& folder = temp.path();
    HarkwellPaths paths(folder);
    HarkwellPaths::ensureDirectory(paths.spoolDirectory());
    // Measures a post when nothing is listening.
    for (auto _ : state) SpoolSignal::post(paths);
}
BENCHMARK(BM_SignalPostWithoutListener);

void BM_LogAppend(benchmark::State& state) {
    testing::TempFolder temp("harkwell-bench");
    const std::string& folder = temp.path();
    DiagnosticLog log(folder + "/logs/helper.log", DiagnosticLog::standardMaxBytes);
    // With standardMaxBytes the file moves aside each time it passes 256 KiB, so long runs include
    // those moves.
    for (auto _ : state) log.append("helper: claude-code spool write failed: lock-timeout", currentDate());
}
BENCHMARK(BM_LogAppend);

void BM_ReadFullSegment(benchmark::State& state) {
    testing::TempFolder temp("harkwell-bench");
    const std::string& folder = temp.path();
    HarkwellPaths paths(folder);
    SpoolWriter writer(paths, SpoolConfiguration{2097152, 8, 0.5, 16384});
    AgentEvent event = sample();
    // The line count is 2 MiB divided by one encoded line, so the lines written total at most 2
    // MiB. For example, a 500-byte line gives 4194 lines, or 2,097,000 bytes.
    int64_t lines = 2097152 / static_cast<int64_t>(EventCoding::encodeLine(event).size());
    for (int64_t i = 0; i < lines; ++i) writer.append(event);
    SpoolDrainer drainer(paths, 2.0);
    // Each iteration reads the whole active segment written above.
    for (auto _ : state) benchmark::DoNotOptimize(drainer.readEvents(paths.activeSpoolFile()));
    // The line count appears beside the timing, so cost per line can be read off.
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_ReadFullSegment)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// The largest diff the table is used for: 2,000 x 2,000 lines.

#include <benchmark/benchmark.h>

#include <string>

#include "core/integration/LineDiff.h"

namespace {

// A settings-like file of `count` lines, and a copy with every seventh line
// changed and a block moved, so the table does real work.
std::pair<std::string, std::string> texts(int count) {
    std::string oldText, newText;
    for (int i = 0; i < count; ++i) {
        std::string line = "    \"key" + std::to_string(i) + "\": \"value " + std::to_string(i * 31 % 97) + "\",";
        oldText += line + "\n";
        newText += (i % 7 == 3 ? line + " // changed" : line) + "\n";
    }
    return {oldText, newText};
}

void BM_UnifiedDiff2000x2000(benchmark::State& state) {
    const auto [oldText, newText] = texts(2000);
    for (auto _ : state) {
        benchmark::DoNotOptimize(harkwell::LineDiff::unified(oldText, newText, "a", "b", 2));
    }
}
BENCHMARK(BM_UnifiedDiff2000x2000)->Unit(benchmark::kMillisecond);

void BM_EditScript2000x2000Unrelated(benchmark::State& state) {
    std::vector<std::string> a, b;
    for (int i = 0; i < 2000; ++i) {
        a.push_back("old " + std::to_string(i % 50));
        b.push_back("new " + std::to_string(i % 40) + (i % 3 ? "" : " old"));
    }
    for (auto _ : state) benchmark::DoNotOptimize(harkwell::LineDiff::editScript(a, b));
}
BENCHMARK(BM_EditScript2000x2000Unrelated)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

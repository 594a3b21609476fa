// Many hook processes at once against a drainer that keeps claiming: every
// event arrives exactly once, every line decodes, no run times out on the lock.
// Kept out of the sanitizer run: there each hook is many times slower, and on a
// busy machine a run can meet its own 3-second watchdog, which drops its event
// by design.

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

#include "hook/HookRunner_test.h"

namespace harkwell {
namespace {

using namespace harkwell::testing;

TEST(HookLoad, ConcurrentHooksAndADrainerLoseAndDuplicateNothing) {
    constexpr int writers = 32;
    constexpr int eventsEach = 100;
    TempFolder folder;
    HarkwellPaths paths(folder / "data");

    std::mutex mutex;
    std::map<std::string, int> seen;  // session identifier -> times drained
    std::vector<std::string> failures;
    std::atomic<int> slowRuns{0};  // near the watchdog: such a run may have been cut short
    int64_t invalidLines = 0;
    auto collect = [&](const std::vector<AgentEvent>& events) {
        std::lock_guard lock(mutex);
        for (const auto& e : events) ++seen[e.sessionID.value_or("(none)")];
    };

    std::atomic<bool> writing{true};
    std::thread drainer([&] {
        SpoolDrainer spool(paths, 2.0);
        while (writing.load()) {
            try {
                for (const auto& segment : spool.claimPendingFiles()) {
                    auto result = spool.readEvents(segment);
                    collect(result.events);
                    invalidLines += result.invalidLineCount;
                    spool.remove(segment);
                }
            } catch (const std::exception& error) {
                std::lock_guard lock(mutex);
                failures.push_back(std::string("drainer: ") + error.what());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });

    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w) {
        threads.emplace_back([&, w] {
            for (int i = 0; i < eventsEach; ++i) {
                std::string session = "w" + std::to_string(w) + "-e" + std::to_string(i);
                auto run = runHook({"claude-code", "--home", paths.home}, withInput(postToolUse(session)));
                if (run.seconds >= 2.5) ++slowRuns;
                if (!run.exitedWithZero() || !run.out.empty() || !run.err.empty()) {
                    std::lock_guard lock(mutex);
                    failures.push_back(session + ": status " + std::to_string(run.waitStatus) + " " + run.err);
                }
            }
        });
    }
    for (auto& t : threads) t.join();
    writing = false;
    drainer.join();
    collect(drainSpool(paths, &invalidLines));  // what arrived after the last claim

    EXPECT_TRUE(failures.empty()) << failures.size() << " failures, first: " << failures.front();
    EXPECT_EQ(invalidLines, 0);
    EXPECT_EQ(seen.size(), static_cast<size_t>(writers * eventsEach))
        << slowRuns.load() << " runs took 2.5 s or more (the watchdog ends a run at 3 s)";
    int duplicated = 0;
    for (const auto& [session, count] : seen) duplicated += count != 1;
    EXPECT_EQ(duplicated, 0);
    // Nothing logged: in particular no lock time-out.
    EXPECT_EQ(logMessages(paths), std::vector<std::string>{});
    EXPECT_EQ(SpoolDrainer(paths, 2.0).pendingSegmentCount(), 0);
}

}  // namespace
}  // namespace harkwell

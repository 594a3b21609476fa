/*
 * Drives one WaitingCycle per scenario through timed presses and checks each pick, so every
 * scenario starts from a cycle with no last pick.
 */
#include "core/sessions/WaitingCycle.h"

#include <gtest/gtest.h>

#include "core/sessions/SessionsTestSupport.h"

namespace harkwell {
namespace {

using namespace harkwell::testing;
using Ids = std::vector<std::string>;

// One press: its time in seconds, the waiting ids at that moment, and the id the cycle should
// answer.
struct Press {
    double at;
    Ids ids;
    std::optional<std::string> expected;
};

void run(const std::vector<Press>& presses, const char* name) {
    WaitingCycle cycle;
    for (size_t i = 0; i < presses.size(); ++i) {
        // The failure message names the scenario and the press index.
        EXPECT_EQ(cycle.next(presses[i].ids, at(presses[i].at)), presses[i].expected) << name << " press " << i;
    }
}

TEST(WaitingCycle, Scenarios) {
    const Ids abc = {"a", "b", "c"};
    run({{0, abc, "a"}, {3, abc, "b"}, {6, abc, "c"}, {9, abc, "a"}}, "steps and wraps");
    // Ten seconds after the pick is not less than the window, so the cycle returns to the first
    // id.
    run({{0, abc, "a"}, {10.0, abc, "a"}}, "exactly the window starts over");
    run({{0, abc, "a"}, {9.99, abc, "b"}}, "just inside the window");
    // Each press comes 9 seconds after the previous one, so each steps on, though 27 seconds pass
    // since the first.
    run({{0, abc, "a"}, {9, abc, "b"}, {18, abc, "c"}, {27, abc, "a"}}, "window runs from the latest pick");
    run({{0, abc, "a"}, {1, abc, "b"}, {2, {"a", "c"}, "a"}}, "last pick gone");
    // b now sits at index 1, so the next index, 2, gives a.
    run({{0, abc, "a"}, {1, abc, "b"}, {2, {"c", "b", "a"}, "a"}}, "last pick moved");
    run({{0, {"x"}, "x"}, {1, {"x"}, "x"}, {30, {"x"}, "x"}}, "one element");
    run({{0, abc, "a"}, {1, {}, std::nullopt}, {2, {"a", "b"}, "a"}}, "empty list forgets");
    // The difference is negative, which is below the window, so the cycle steps on to b.
    run({{100, abc, "a"}, {50, abc, "b"}}, "clock set back counts as within");
}

TEST(WaitingCycle, RemembersItsLastPick) {
    WaitingCycle cycle;
    EXPECT_EQ(cycle.last, std::nullopt);
    cycle.next({"a", "b"}, at(5));
    ASSERT_TRUE(cycle.last);
    EXPECT_EQ(cycle.last->id, "a");
    EXPECT_EQ(cycle.last->at, at(5));
    cycle.next({}, at(6));
    EXPECT_EQ(cycle.last, std::nullopt);
    EXPECT_EQ(WaitingCycle::window, 10.0);
}

}  // namespace
}  // namespace harkwell

/*
 * Checks the Island's rules with hand-built values and no window or timer. It covers metrics,
 * widths and frames derived from a screen record, and corner radii. It also covers when a resize
 * waits, which sessions are listed and in what order, the overflow and summary texts, and when a
 * rise in the waiting count flashes.
 */
#include "app/views/IslandRules.h"

#include <gtest/gtest.h>

namespace harkwell {
namespace {

using namespace std::chrono_literals;

// One screen and everything expected of it; the name labels failures through SCOPED_TRACE.
struct GeometryCase {
    const char* name;
    ScreenRecord screen;
    IslandMetrics metrics;
    double collapsedWidth;
    double expandedWidth;
    IslandRect collapsedFrame;
};

// The visible area starts `gap` below the top of the frame, so `gap` is the height it loses at the
// top; the other arguments pass through unchanged.
ScreenRecord screen(IslandRect frame, double gap, double inset = 0, std::optional<double> left = std::nullopt,
                    std::optional<double> right = std::nullopt, double thickness = 24) {
    ScreenRecord s;
    s.frame = frame;
    s.visibleFrame = {frame.x, frame.y + gap, frame.width, frame.height - gap};
    s.safeAreaTopInset = inset;
    s.auxiliaryTopLeftWidth = left;
    s.auxiliaryTopRightWidth = right;
    s.statusBarThickness = thickness;
    return s;
}

TEST(IslandGeometry, MetricsSizesAndFrameFollowTheScreen) {
    const IslandRect laptop{0, 0, 1512, 982};
    // In the first case the housing width 185 is 1512 less both 663.5 auxiliary areas. The cases
    // expect a collapsed width of housing width plus 152 (337, 152, 452), or 200 without a
    // housing. They expect an expanded width of at least 420 and never below the collapsed one.
    // They expect a band equal to the gap, or to the status bar thickness when the gap is 0.
    const GeometryCase cases[] = {
        {"housing 185 wide", screen(laptop, 37, 37, 663.5, 663.5), {true, 37, 185}, 337, 420,
         {587.5, 0, 337, 37}},
        {"housing without auxiliary areas", screen(laptop, 37, 37, std::nullopt, 700), {true, 37, 0}, 152, 420,
         {680, 0, 152, 37}},
        {"housing 300 wide", screen(laptop, 37, 37, 606, 606), {true, 37, 300}, 452, 452, {530, 0, 452, 37}},
        {"panel 24 high", screen({0, 0, 1280, 800}, 24), {false, 24, 0}, 200, 420, {540, 0, 200, 24}},
        {"taller panel than a status bar", screen({0, 0, 1280, 800}, 32, 0, std::nullopt, std::nullopt, 22),
         {false, 32, 0}, 200, 420, {540, 0, 200, 32}},
        {"no panel: the status bar decides", screen({0, 0, 1280, 800}, 0, 0, std::nullopt, std::nullopt, 22),
         {false, 22, 0}, 200, 420, {540, 0, 200, 22}},
        {"screen at a non-zero origin", screen({1920, -300, 2560, 1440}, 28), {false, 28, 0}, 200, 420,
         {3100, -300, 200, 28}},
    };
    for (const GeometryCase& c : cases) {
        SCOPED_TRACE(c.name);
        IslandMetrics m = IslandMetrics::of(c.screen);
        EXPECT_EQ(m, c.metrics);
        EXPECT_EQ(m.collapsedWidth(), c.collapsedWidth);
        EXPECT_EQ(m.expandedWidth(), c.expandedWidth);
        // At the non-zero origin, x is 1920 + (2560 − 200) / 2 = 3100 and y stays at −300.
        EXPECT_EQ(islandFrame(c.screen, m.collapsedSize()), c.collapsedFrame);
        // Every size hangs from the top edge, centred.
        IslandRect expanded = islandFrame(c.screen, {m.expandedWidth(), 300});
        EXPECT_EQ(expanded.y, c.screen.frame.y);
        // Compares centres rather than x, so the check holds for any expanded width.
        EXPECT_EQ(expanded.x + expanded.width / 2, c.screen.frame.x + c.screen.frame.width / 2);
    }
}

TEST(IslandGeometry, CornersByHousingAndState) {
    IslandMetrics housing{true, 37, 185}, plain{false, 24, 0};
    // With a housing the top corners stay square in both states; only the bottom radius grows from
    // 10 to 20 when expanded.
    EXPECT_EQ(islandCorners(housing, false), (IslandCorners{0, 10}));
    EXPECT_EQ(islandCorners(housing, true), (IslandCorners{0, 20}));
    EXPECT_EQ(islandCorners(plain, false), (IslandCorners{12, 12}));  // a capsule
    EXPECT_EQ(islandCorners(plain, true), (IslandCorners{20, 20}));
}

TEST(IslandGeometry, OnlyGrowthInBothDirectionsIsImmediate) {
    struct Case {
        IslandSize current, target;
        bool now;
        IslandResize expected;
    } cases[] = {
        {{200, 24}, {200, 24}, false, IslandResize::now},                // equal
        {{200, 24}, {420, 200}, false, IslandResize::now},               // grows
        {{420, 200}, {200, 24}, false, IslandResize::afterShrinkDelay},  // collapses
        {{200, 200}, {420, 24}, false, IslandResize::afterShrinkDelay},  // wider but lower
        {{420, 200}, {200, 24}, true, IslandResize::now},                // forced
    };
    // The last case shows the `now` flag overriding a shrink; a size that grows one way and
    // shrinks the other still waits.
    for (const Case& c : cases) EXPECT_EQ(islandResize(c.current, c.target, c.now), c.expected);
}

TEST(IslandList, ListsWaitingFailedWorkingInUrgencyThenAgeOrder) {
    const Date t0 = dateFromUnixSeconds(1'700'000'000);
    std::vector<IslandCandidate> shown = {
        {SessionStatus::working, t0 + 1s},         // 0
        {SessionStatus::completed, t0},            // 1 never listed
        {SessionStatus::needsAttention, t0 + 5s},  // 2
        {SessionStatus::stale, t0},                // 3 never listed
        {SessionStatus::failed, t0 + 9s},          // 4
        {SessionStatus::needsAttention, t0 + 2s},  // 5
        {SessionStatus::working, t0 + 1s},         // 6 ties with 0: keeps its order
        {SessionStatus::interrupted, t0},          // 7
        {SessionStatus::unknown, t0},              // 8
    };
    // Both waiting sessions come first, 5 before 2 because it has been waiting since t0 + 2s;
    // completed, stale, interrupted and unknown sessions are dropped.
    EXPECT_EQ(islandListed(shown), (std::vector<size_t>{5, 2, 4, 0, 6}));
}

TEST(IslandList, OverflowPastFiveRows) {
    EXPECT_EQ(islandOverflowText(0), std::nullopt);
    EXPECT_EQ(islandOverflowText(5), std::nullopt);
    // The text counts the rows past islandRowLimit: 6 listed gives 1, 8 gives 3.
    EXPECT_EQ(islandOverflowText(6), "1 more in Harkwell");
    EXPECT_EQ(islandOverflowText(8), "3 more in Harkwell");
}

TEST(IslandBand, SummaryAndHeadline) {
    EXPECT_EQ(islandSummary(0, 0), "All quiet");
    EXPECT_EQ(islandHeadlineCount(0, 0), std::nullopt);
    // The waiting count wins the summary and the headline even while sessions are working.
    EXPECT_EQ(islandSummary(2, 3), "2 waiting");
    EXPECT_EQ(islandHeadlineCount(2, 3), 2);
    EXPECT_EQ(islandSummary(0, 3), "3 working");
    EXPECT_EQ(islandHeadlineCount(0, 3), 3);
}

TEST(IslandFlash, OnlyARiseWhileNotPausedAfterTheFirstValue) {
    EXPECT_FALSE(islandFlashes(std::nullopt, 3, false));  // the first value seen
    EXPECT_TRUE(islandFlashes(1, 2, false));
    EXPECT_TRUE(islandFlashes(0, 1, false));
    EXPECT_FALSE(islandFlashes(1, 2, true));  // paused
    EXPECT_FALSE(islandFlashes(2, 1, false));
    EXPECT_FALSE(islandFlashes(2, 2, false));
}

}  // namespace
}  // namespace harkwell

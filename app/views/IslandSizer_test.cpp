/*
 * Drives IslandSizer with a timer the test fires by hand and records every applied frame. It
 * checks immediate growth, delayed shrinks, cancellation by newer reports, a missing screen and a
 * change of primary screen.
 */
#include "app/views/IslandSizer.h"

#include <gtest/gtest.h>

namespace harkwell {
namespace {

// A timer the test fires by hand.
struct ManualTimer final : DelayTimer {
    struct State {
        std::function<void()> pending;
        int delay = 0;
        int starts = 0;
        int cancels = 0;
    };
    // Shared, so the fixture still sees the calls after the timer itself has moved into the sizer.
    std::shared_ptr<State> state = std::make_shared<State>();
    void start(int milliseconds, std::function<void()> fire) override {
        state->pending = std::move(fire);
        state->delay = milliseconds;
        ++state->starts;
    }
    void cancel() override {
        state->pending = nullptr;
        ++state->cancels;
    }
};

struct SizerFixture : ::testing::Test {
    ScreenRecord screen{{100, 50, 1280, 800}, {100, 74, 1280, 776}, 0, std::nullopt, std::nullopt, 24};
    std::vector<IslandRect> applied;
    std::shared_ptr<ManualTimer::State> timer;
    std::unique_ptr<IslandSizer> sizer;

    void SetUp() override {
        auto manual = std::make_unique<ManualTimer>();
        timer = manual->state;
        sizer = std::make_unique<IslandSizer>(std::move(manual), [this](const IslandRect& r) { applied.push_back(r); });
    }
    void fire() {
        // Clearing `pending` before the call makes the timer one-shot, so firing twice fails the
        // assertion.
        auto f = std::exchange(timer->pending, nullptr);
        ASSERT_TRUE(f) << "no shrink pending";
        f();
    }
    IslandRect frame(double w, double h) { return islandFrame(screen, {w, h}); }
};

TEST_F(SizerFixture, GrowthAtOnceShrinkAfterTheDelayInFull) {
    sizer->resize(screen, {200, 24}, true);
    sizer->resize(screen, {420, 230}, false);
    EXPECT_EQ(applied, (std::vector<IslandRect>{frame(200, 24), frame(420, 230)}));
    // x is 100 + (1280 − 420) / 2 = 530 and y is the screen's top edge, 50.
    EXPECT_EQ(applied.back(), (IslandRect{530, 50, 420, 230}));  // centred on the top edge

    // Wider but lower: waits, then takes both dimensions.
    sizer->resize(screen, {500, 24}, false);
    // 500 × 24 against the applied 420 × 230 is wider but lower, so only a timer start happens.
    EXPECT_EQ(applied.size(), 2u);
    EXPECT_EQ(timer->delay, islandShrinkDelayMs);
    fire();
    EXPECT_EQ(applied.back(), frame(500, 24));
    EXPECT_EQ(sizer->frame(), frame(500, 24));
}

TEST_F(SizerFixture, ANewReportCancelsThePendingShrink) {
    sizer->resize(screen, {420, 230}, true);
    sizer->resize(screen, {200, 24}, false);  // collapse...
    sizer->resize(screen, {420, 230}, false); // ...and expand again within the delay
    EXPECT_FALSE(timer->pending);            // the shrink never happens
    // The second 420 × 230 equals the last applied frame, so it counts as growth and is applied
    // again.
    EXPECT_EQ(applied, (std::vector<IslandRect>{frame(420, 230), frame(420, 230)}));

    // Two shrinks: only the second target, after its own delay.
    sizer->resize(screen, {420, 100}, false);
    sizer->resize(screen, {200, 24}, false);
    // One start comes from the earlier collapse and one from each shrink here; the second report
    // cancelled the first shrink and restarted the timer with its own target.
    EXPECT_EQ(timer->starts, 3);
    fire();
    EXPECT_EQ(applied.back(), frame(200, 24));
    EXPECT_EQ(applied.size(), 3u);
}

TEST_F(SizerFixture, WithoutAScreenNothingChangesAndNothingIsCancelled) {
    sizer->resize(screen, {420, 230}, true);
    sizer->resize(screen, {200, 24}, false);
    const int cancels = timer->cancels;
    sizer->resize(std::nullopt, {420, 230}, true);
    EXPECT_EQ(timer->cancels, cancels);
    EXPECT_TRUE(timer->pending);
    // Only the first frame was applied; the collapse still waits on the timer.
    EXPECT_EQ(applied.size(), 1u);
}

TEST_F(SizerFixture, TheNewPrimaryScreenPlacesTheNextFrame) {
    sizer->resize(screen, {200, 24}, true);
    ScreenRecord other{{-1920, 0, 1920, 1080}, {-1920, 30, 1920, 1050}, 0, std::nullopt, std::nullopt, 24};
    sizer->resize(other, {200, 30}, true);
    // −1920 + (1920 − 200) / 2 = −1060, with y at the new screen's top, 0.
    EXPECT_EQ(applied.back(), (IslandRect{-1060, 0, 200, 30}));
}

}  // namespace
}  // namespace harkwell

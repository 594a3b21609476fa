/*
 * Checks the tray label and badge, the silent-provider and notifications lines, where the panel
 * opens, and the age texts at their boundaries.
 */
#include "app/views/MenuBarRules.h"

#include <gtest/gtest.h>

#include "app/views/AgeFormatter.h"

namespace harkwell {
namespace {

using namespace std::chrono_literals;

TEST(MenuBarLabelText, NobodyWaitingAndTwelveWaiting) {
    EXPECT_EQ(menuBarAccessibilityLabel(0), "Harkwell");
    EXPECT_EQ(menuBarBadgeCount(0), std::nullopt);
    EXPECT_EQ(menuBarAccessibilityLabel(12), "Harkwell: 12 sessions need attention");
    EXPECT_EQ(menuBarBadgeCount(12), 12);
    // A negative count reads like zero.
    EXPECT_EQ(menuBarAccessibilityLabel(-1), "Harkwell");
}

TEST(MenuBarLines, OnlyTheFirstSilentProviderIsNamed) {
    EXPECT_EQ(silentProviderLine({}), std::nullopt);
    EXPECT_EQ(silentProviderLine({Provider::codexCLI}),
              "No Codex CLI events since setup. Open Harkwell \u203a Integrations.");
    EXPECT_EQ(silentProviderLine({Provider::claudeCode, Provider::codexCLI}),
              "No Claude Code events since setup. Open Harkwell \u203a Integrations.");
}

TEST(MenuBarLines, NotificationsOffOnlyWhenDeniedOrNotAsked) {
    for (auto a : allCases<NotificationAuthorization>()) {
        bool off = a == NotificationAuthorization::denied || a == NotificationAuthorization::notDetermined;
        // Every authorization state is checked, with its raw value in the failure message.
        EXPECT_EQ(notificationsOffLine(a).has_value(), off) << rawValue(a);
    }
    EXPECT_EQ(notificationsOffLine(NotificationAuthorization::notDetermined),
              "Notifications are off. Open Harkwell \u203a Notifications to enable them.");
    EXPECT_EQ(notificationsOffLine(NotificationAuthorization::denied),
              "No notification service is running on this desktop.");
}

TEST(MenuBarPanel, OpensNextToTheIconInsideTheScreen) {
    const IslandRect screen{0, 24, 1280, 776};  // a 24-pixel panel on top
    const IslandSize panel{320, 400};
    // Icon in the top panel, away from the edges: centred under it.
    EXPECT_EQ(panelPosition(IslandRect{600, 0, 24, 24}, {}, panel, screen), (PanelPoint{452, 28}));
    // Near the right edge: pulled back inside.
    EXPECT_EQ(panelPosition(IslandRect{1250, 0, 24, 24}, {}, panel, screen), (PanelPoint{960, 28}));
    // Icon in a bottom panel: the panel opens above it.
    const IslandRect bottomScreen{0, 0, 1280, 776};
    // The icon's centre 788 lies below the area's 388, so y = 776 − 4 − 400 = 372.
    EXPECT_EQ(panelPosition(IslandRect{600, 776, 24, 24}, {}, panel, bottomScreen), (PanelPoint{452, 372}));
    // No icon geometry: at the cursor, kept inside.
    EXPECT_EQ(panelPosition(std::nullopt, {10, 30}, panel, screen), (PanelPoint{0, 34}));
    // A zero-size icon falls back to the cursor: x = 700 − 160 = 540, and y = 704 clamps to 24 +
    // 776 − 400 = 400.
    EXPECT_EQ(panelPosition(IslandRect{0, 0, 0, 0}, {700, 700}, panel, screen), (PanelPoint{540, 400}));
}

TEST(AgeText, BoundariesAndFutureDates) {
    const Date now = dateFromUnixSeconds(1'700'000'000);
    auto age = [&](double seconds) {
        return AgeFormatter::string(addSeconds(now, -seconds), now, [](Date) { return std::string("DATE"); });
    };
    // The cases mark the boundaries: minutes from 45 seconds, hours from 3600 and the date
    // callback from 86400.
    EXPECT_EQ(age(44.9), "just now");
    EXPECT_EQ(age(45), "1 min ago");
    EXPECT_EQ(age(61), "2 min ago");
    EXPECT_EQ(age(3599), "60 min ago");
    EXPECT_EQ(age(3600), "1 h ago");
    EXPECT_EQ(age(7199), "1 h ago");
    EXPECT_EQ(age(86399), "23 h ago");
    EXPECT_EQ(age(86400), "DATE");
    EXPECT_EQ(age(-120), "just now");  // the model clock lags a fresh event
}

}  // namespace
}  // namespace harkwell

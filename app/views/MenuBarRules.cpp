/*
 * Builds the tray item's label, badge and status lines, and places its panel next to the tray icon
 * or at the cursor.
 */
#include "app/views/MenuBarRules.h"

#include <algorithm>

#include "app/views/SettingsViews.h"

namespace harkwell {

std::string menuBarAccessibilityLabel(int64_t attentionCount) {
    // Zero and negative counts both read as nobody waiting.
    if (attentionCount < 1) return "Harkwell";
    return "Harkwell: " + std::to_string(attentionCount) + " sessions need attention";
}

std::optional<int64_t> menuBarBadgeCount(int64_t attentionCount) {
    if (attentionCount < 1) return std::nullopt;
    return attentionCount;
}

std::optional<std::string> silentProviderLine(const std::vector<Provider>& silentProviders) {
    if (silentProviders.empty()) return std::nullopt;
    return "No " + std::string(displayName(silentProviders.front())) +
           " events since setup. Open Harkwell \u203a Integrations.";
}

std::optional<std::string> notificationsOffLine(NotificationAuthorization authorization) {
    // Denied uses the shared no-service text; every state other than denied and not determined
    // gets no line.
    if (authorization == NotificationAuthorization::denied) return std::string(noNotificationService);
    if (authorization != NotificationAuthorization::notDetermined) return std::nullopt;
    return "Notifications are off. Open Harkwell \u203a Notifications to enable them.";
}

PanelPoint panelPosition(const std::optional<IslandRect>& icon, PanelPoint cursor, IslandSize panel,
                         const IslandRect& available) {
    constexpr double gap = 4;
    PanelPoint at;
    // An icon with zero width or height counts as unknown, so the cursor decides.
    if (icon && icon->width > 0 && icon->height > 0) {
        at.x = icon->x + icon->width / 2 - panel.width / 2;
        // Compares the icon's centre with the available area's centre, so the panel opens above an
        // icon in the lower half.
        const bool iconInLowerHalf = icon->y + icon->height / 2 > available.y + available.height / 2;
        at.y = iconInLowerHalf ? icon->y - gap - panel.height : icon->y + icon->height + gap;
    } else {
        at.x = cursor.x - panel.width / 2;
        at.y = cursor.y + gap;
    }
    // Keep it on screen; a panel larger than the area starts at its top-left.
    at.x = std::max(available.x, std::min(at.x, available.x + available.width - panel.width));
    at.y = std::max(available.y, std::min(at.y, available.y + available.height - panel.height));
    return at;
}

}  // namespace harkwell

#pragma once
// The tray item's texts and the rules of its panel: the accessibility text
// (the icon's tooltip), the lines under the waiting sessions, and where the
// panel opens.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/state/AppEnums.h"
#include "app/views/IslandRules.h"
#include "core/capture/AgentEvent.h"

namespace harkwell {

// "Harkwell" with nobody waiting, else "Harkwell: 12 sessions need attention".
std::string menuBarAccessibilityLabel(int64_t attentionCount);
// Only a badge for one or more waiting sessions; the count it shows.
std::optional<int64_t> menuBarBadgeCount(int64_t attentionCount);

// The panel lists at most this many waiting sessions and says nothing of the rest.
inline constexpr size_t menuBarAttentionLimit = 3;

// Names only the first silent agent, also when both are silent.
std::optional<std::string> silentProviderLine(const std::vector<Provider>& silentProviders);
// Shown while notifications are not yet asked for, or no notification
// service runs.
std::optional<std::string> notificationsOffLine(NotificationAuthorization authorization);

struct PanelPoint {
    double x = 0;
    double y = 0;
    bool operator==(const PanelPoint&) const = default;
};

// Top-left corner of the panel: centred under the tray icon (over it when the
// icon sits in the lower half of the screen), or at the cursor when the tray
// host does not say where its icon is; always inside the available area.
PanelPoint panelPosition(const std::optional<IslandRect>& icon, PanelPoint cursor, IslandSize panel,
                         const IslandRect& available);

}  // namespace harkwell

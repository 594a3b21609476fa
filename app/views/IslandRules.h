#pragma once
// The Island's rules as plain values: the primary screen's metrics and the
// sizes that follow from them, where the panel sits, when a new size is
// applied, which sessions it lists, its summary and when it flashes.
//
// Geometry is in logical pixels with y growing downwards (Qt's screens), so
// "the top edge" is the smallest y.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/state/ScreenGeometry.h"
#include "core/capture/Date.h"
#include "core/sessions/SessionSnapshot.h"

namespace harkwell {

struct IslandSize {
    double width = 0;
    double height = 0;
    bool operator==(const IslandSize&) const = default;
};

struct IslandMetrics {
    bool hasNotch = false;
    double band = 0;        // height of the collapsed Island
    double notchWidth = 0;  // 0 without a housing or when it cannot be measured

    static IslandMetrics of(const ScreenRecord& screen);

    double collapsedWidth() const;
    double expandedWidth() const;
    double collapsedHeight() const { return band; }
    IslandSize collapsedSize() const { return {collapsedWidth(), collapsedHeight()}; }

    bool operator==(const IslandMetrics&) const = default;
};

struct IslandCorners {
    double top = 0;
    double bottom = 0;
    bool operator==(const IslandCorners&) const = default;
};
IslandCorners islandCorners(const IslandMetrics& metrics, bool expanded);

// The panel's frame for a size: centred horizontally on the screen, its top
// edge on the screen's top edge.
IslandRect islandFrame(const ScreenRecord& screen, IslandSize size);

// A size that is at least as large in both directions is applied at once; any
// other waits for the collapse animation to play inside the larger panel.
enum class IslandResize { now, afterShrinkDelay };
IslandResize islandResize(IslandSize current, IslandSize target, bool now);
inline constexpr int islandShrinkDelayMs = 350;

// One shown session as the Island sees it.
struct IslandCandidate {
    SessionStatus shownStatus = SessionStatus::unknown;  // the display status
    Date statusSince{};
};
// Indexes of the listed sessions (waiting, failed, working), most urgent
// first and, within one status, the longest in it first; ties keep their order.
std::vector<size_t> islandListed(const std::vector<IslandCandidate>& sessions);
inline constexpr size_t islandRowLimit = 5;
// "3 more in Harkwell" past the row limit, else nothing.
std::optional<std::string> islandOverflowText(size_t listedCount);

// "2 waiting", "3 working" or "All quiet".
std::string islandSummary(int64_t waiting, int64_t working);
// The waiting count, else the working count, else none.
std::optional<int64_t> islandHeadlineCount(int64_t waiting, int64_t working);

// A rise of the waiting count expands the Island for a while, unless
// notifications are paused; the count found when the Island first shows
// (`previous` none) never does.
bool islandFlashes(std::optional<int64_t> previous, int64_t current, bool paused);
inline constexpr int islandFlashMs = 4000;

}  // namespace harkwell

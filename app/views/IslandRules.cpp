/*
 * Geometry and content rules for the island at the screen's top edge. They cover its band and
 * width from the screen record, corner radii, the centred frame, whether a resize waits, which
 * sessions it lists in what order, and the summary and flash decisions. All are functions of their
 * arguments alone, so the caller must keep the previous headline count that islandFlashes compares
 * against.
 */
#include "app/views/IslandRules.h"

#include <algorithm>

namespace harkwell {

IslandMetrics IslandMetrics::of(const ScreenRecord& screen) {
    IslandMetrics metrics;
    if (screen.safeAreaTopInset > 0) {
        metrics.hasNotch = true;
        metrics.band = screen.safeAreaTopInset;
        // The notch spans what the two auxiliary top areas leave: a 1512-wide frame with 660 on
        // each side gives 192. Without both widths, notchWidth keeps its default.
        if (screen.auxiliaryTopLeftWidth && screen.auxiliaryTopRightWidth)
            metrics.notchWidth = screen.frame.width - *screen.auxiliaryTopLeftWidth - *screen.auxiliaryTopRightWidth;
        return metrics;
    }
    // Without a housing the band is the desktop's top panel, at least a status
    // bar's height (also when the visible area reaches the top edge).
    const double gap = screen.visibleFrame.y - screen.frame.y;
    // With no top panel the gap is zero, and the status bar thickness still sets the band.
    metrics.band = std::max(gap, screen.statusBarThickness);
    return metrics;
}

// Collapsed, the island adds 152 to the notch width in total, so a 192 notch gives 344.
// expandedWidth then returns 420 unless the collapsed width is larger.
double IslandMetrics::collapsedWidth() const { return hasNotch ? notchWidth + 152 : 200; }

double IslandMetrics::expandedWidth() const { return std::max(collapsedWidth(), 420.0); }

IslandCorners islandCorners(const IslandMetrics& metrics, bool expanded) {
    if (metrics.hasNotch) return {0, expanded ? 20.0 : 10.0};
    if (expanded) return {20, 20};
    // Without a notch the collapsed island is a pill, with radii half the band: a band of 24 gives
    // 12.
    return {metrics.band / 2, metrics.band / 2};
}

IslandRect islandFrame(const ScreenRecord& screen, IslandSize size) {
    // Centred on the screen frame: x 0, width 1512 and island width 344 give 756 - 172 = 584.
    return {screen.frame.x + screen.frame.width / 2 - size.width / 2, screen.frame.y, size.width, size.height};
}

IslandResize islandResize(IslandSize current, IslandSize target, bool now) {
    if (now) return IslandResize::now;
    // Growing, or keeping its size, in both dimensions applies at once. If either dimension
    // shrinks, as in 420×100 to 344×32 or wider but shorter, the resize waits unless now is set.
    if (target.width >= current.width && target.height >= current.height) return IslandResize::now;
    return IslandResize::afterShrinkDelay;
}

std::vector<size_t> islandListed(const std::vector<IslandCandidate>& sessions) {
    std::vector<size_t> listed;
    for (size_t i = 0; i < sessions.size(); ++i) {
        SessionStatus status = sessions[i].shownStatus;
        if (status == SessionStatus::needsAttention || status == SessionStatus::failed ||
            status == SessionStatus::working)
            listed.push_back(i);
    }
    // Rank decides first, then the earlier statusSince. The stable sort keeps input order for full
    // ties.
    std::stable_sort(listed.begin(), listed.end(), [&](size_t a, size_t b) {
        int rankA = sortRank(sessions[a].shownStatus), rankB = sortRank(sessions[b].shownStatus);
        if (rankA != rankB) return rankA < rankB;
        return sessions[a].statusSince < sessions[b].statusSince;
    });
    return listed;
}

std::optional<std::string> islandOverflowText(size_t listedCount) {
    if (listedCount <= islandRowLimit) return std::nullopt;
    return std::to_string(listedCount - islandRowLimit) + " more in Harkwell";
}

std::string islandSummary(int64_t waiting, int64_t working) {
    // Waiting wins over working, and zero or negative counts fall through to "All quiet".
    if (waiting >= 1) return std::to_string(waiting) + " waiting";
    if (working >= 1) return std::to_string(working) + " working";
    return "All quiet";
}

std::optional<int64_t> islandHeadlineCount(int64_t waiting, int64_t working) {
    if (waiting >= 1) return waiting;
    if (working >= 1) return working;
    return std::nullopt;
}

bool islandFlashes(std::optional<int64_t> previous, int64_t current, bool paused) {
    // A first observation with no previous count never flashes. Neither does an equal or falling
    // count, or any change while paused.
    return previous && current > *previous && !paused;
}

}  // namespace harkwell

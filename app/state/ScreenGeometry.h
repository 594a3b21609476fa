#pragma once
// A screen as the app places its panels on it: the rectangles the platform
// reports and the Island's rules read. Plain values, so the platform layer
// and the view rules share them without reaching into each other.
//
// Geometry is in logical pixels with y growing downwards (Qt's screens), so
// "the top edge" is the smallest y.

#include <optional>

namespace harkwell {

struct IslandRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool operator==(const IslandRect&) const = default;
};

// What the Island reads of one screen. Linux screens have no camera housing:
// their safe-area inset is 0 and they have no auxiliary top areas.
struct ScreenRecord {
    IslandRect frame;
    IslandRect visibleFrame;  // without the desktop's panels
    double safeAreaTopInset = 0;
    std::optional<double> auxiliaryTopLeftWidth;
    std::optional<double> auxiliaryTopRightWidth;
    double statusBarThickness = 24;
};

}  // namespace harkwell

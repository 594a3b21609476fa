#pragma once
// What a window may ask of the desktop about its own place. On X11 a window
// sets its position and stays on every virtual desktop on request; Wayland
// lets no client place itself, so the Island is not shown there.

class QWindow;

namespace harkwell::WindowPlacement {

// The display lets windows choose where they go (X11 and the offscreen
// platform; not Wayland).
bool canPlaceWindows();

// Keeps `window` on every virtual desktop; call before it is first shown.
// Does nothing off X11.
void showOnAllDesktops(QWindow& window);

// Leaves a shown window out of taskbars and pagers (its own panel, not an
// application window). Does nothing off X11.
void keepOffTaskbar(QWindow& window);

}  // namespace harkwell::WindowPlacement

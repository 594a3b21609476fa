#include "app/platform/WindowPlacement.h"

#include <QGuiApplication>
#include <QWindow>

#include <cstdint>

#include "app/platform/X11Connection.h"

namespace harkwell::WindowPlacement {

bool canPlaceWindows() { return !QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

void showOnAllDesktops(QWindow& window) {
    const X11Connection x = qtX11Connection();
    if (!x) return;
    const xcb_atom_t desktop = internAtom(x.connection, "_NET_WM_DESKTOP");
    if (desktop == XCB_NONE) return;
    window.create();
    // 0xFFFFFFFF: on all desktops. The window manager reads it when it first
    // manages the window.
    const uint32_t allDesktops = 0xFFFFFFFF;
    xcb_change_property(x.connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()), desktop,
                        XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
    xcb_flush(x.connection);
}

void keepOffTaskbar(QWindow& window) {
    const X11Connection x = qtX11Connection();
    if (!x || !window.handle()) return;
    // Qt rewrites _NET_WM_STATE when it maps the window, so the window
    // manager is asked afterwards, as EWMH has clients change a mapped window.
    xcb_atom_t state, skipTaskbar, skipPager;
    internAtoms(x.connection, {{&state, "_NET_WM_STATE"},
                               {&skipTaskbar, "_NET_WM_STATE_SKIP_TASKBAR"},
                               {&skipPager, "_NET_WM_STATE_SKIP_PAGER"}});
    if (state == XCB_NONE) return;
    // Add both states, asked by an application.
    sendToRoot(x, static_cast<xcb_window_t>(window.winId()), state, {1, skipTaskbar, skipPager, 1});
}

}  // namespace harkwell::WindowPlacement

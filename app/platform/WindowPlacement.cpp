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
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = static_cast<xcb_window_t>(window.winId());
    event.type = internAtom(x.connection, "_NET_WM_STATE");
    event.data.data32[0] = 1;  // add
    event.data.data32[1] = internAtom(x.connection, "_NET_WM_STATE_SKIP_TASKBAR");
    event.data.data32[2] = internAtom(x.connection, "_NET_WM_STATE_SKIP_PAGER");
    event.data.data32[3] = 1;  // from an application
    if (event.type == XCB_NONE) return;
    xcb_send_event(x.connection, 0, x.root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(x.connection);
}

}  // namespace harkwell::WindowPlacement

#include "app/platform/WindowPlacement.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace harkwell::WindowPlacement {

bool canPlaceWindows() { return !QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

namespace {

xcb_connection_t* x11Connection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    if (!reply) return XCB_ATOM_NONE;
    xcb_atom_t value = reply->atom;
    std::free(reply);
    return value;
}

}  // namespace

void showOnAllDesktops(QWindow& window) {
    xcb_connection_t* connection = x11Connection();
    if (!connection) return;
    const xcb_atom_t desktop = atom(connection, "_NET_WM_DESKTOP");
    if (desktop == XCB_ATOM_NONE) return;
    window.create();
    // 0xFFFFFFFF: on all desktops. The window manager reads it when it first
    // manages the window.
    const uint32_t allDesktops = 0xFFFFFFFF;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()), desktop,
                        XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
    xcb_flush(connection);
}

void keepOffTaskbar(QWindow& window) {
    xcb_connection_t* connection = x11Connection();
    if (!connection || !window.handle()) return;
    // Qt rewrites _NET_WM_STATE when it maps the window, so the window
    // manager is asked afterwards, as EWMH has clients change a mapped window.
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = static_cast<xcb_window_t>(window.winId());
    event.type = atom(connection, "_NET_WM_STATE");
    event.data.data32[0] = 1;  // add
    event.data.data32[1] = atom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    event.data.data32[2] = atom(connection, "_NET_WM_STATE_SKIP_PAGER");
    event.data.data32[3] = 1;  // from an application
    if (event.type == XCB_ATOM_NONE) return;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(connection);
}

}  // namespace harkwell::WindowPlacement

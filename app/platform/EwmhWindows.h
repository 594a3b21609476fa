#pragma once
// Other apps' top-level windows through the EWMH hints an X11 window manager
// keeps: the managed windows (_NET_CLIENT_LIST, in stacking order when the
// manager offers it), the process owning each (_NET_WM_PID), their titles
// (_NET_WM_NAME, else WM_NAME) and activation (_NET_ACTIVE_WINDOW). Without
// an EWMH window manager there is nothing to list or activate.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "app/platform/X11Connection.h"

namespace harkwell {

class EwmhWindows {
public:
    explicit EwmhWindows(X11Connection x11);

    // A window manager announces itself and supports listing and activating windows.
    bool available() const;

    struct Client {
        xcb_window_t window = XCB_NONE;
        int32_t pid = 0;  // 0 when the window names no process

        bool operator==(const Client&) const = default;
    };
    // The managed windows, front-most first.
    std::vector<Client> clients() const;
    // _NET_WM_NAME, else WM_NAME decoded by its type (STRING, UTF8_STRING or
    // COMPOUND_TEXT), as UTF-8.
    std::string title(xcb_window_t window) const;
    // The class half of WM_CLASS ("XTerm"), or empty.
    std::string applicationClass(xcb_window_t window) const;
    // Asks the window manager to activate (raise, focus, un-minimise) the
    // window, as a pager would, switching to its workspace first; false when
    // a request could not be sent.
    bool activate(xcb_window_t window) const;
    // _NET_ACTIVE_WINDOW of the root, XCB_NONE when none.
    xcb_window_t activeWindow() const;
    // Polls until one of `windows` is the active window or `deadline`
    // passes; false then. Blocks: call it off the main thread (the
    // connection may be Qt's, and xcb connections serve any thread).
    bool waitUntilActive(const std::vector<xcb_window_t>& windows, std::chrono::milliseconds deadline) const;

private:
    X11Connection x_;
    xcb_atom_t supportingCheck_, supported_, clientList_, clientListStacking_, wmPid_, netWmName_, utf8String_,
        activeWindow_;
    xcb_atom_t wmDesktop_, currentDesktop_;
};

}  // namespace harkwell

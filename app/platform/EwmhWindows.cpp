#include "app/platform/EwmhWindows.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "app/platform/X11TextProperty.h"
#include "core/capture/Utf8.h"

namespace harkwell {
namespace {

// Source indication 2: the request comes from a pager-like tool acting for
// the user, which window managers honour without a focus-stealing check.
constexpr uint32_t sourcePager = 2;
// _NET_WM_DESKTOP of a window shown on every workspace.
constexpr uint32_t allWorkspaces = 0xFFFFFFFF;

}  // namespace

EwmhWindows::EwmhWindows(X11Connection x11) : x_(x11) {
    internAtoms(x_.connection, {{&supportingCheck_, "_NET_SUPPORTING_WM_CHECK"},
                                {&supported_, "_NET_SUPPORTED"},
                                {&clientList_, "_NET_CLIENT_LIST"},
                                {&clientListStacking_, "_NET_CLIENT_LIST_STACKING"},
                                {&wmPid_, "_NET_WM_PID"},
                                {&netWmName_, "_NET_WM_NAME"},
                                {&utf8String_, "UTF8_STRING"},
                                {&activeWindow_, "_NET_ACTIVE_WINDOW"},
                                {&wmDesktop_, "_NET_WM_DESKTOP"},
                                {&currentDesktop_, "_NET_CURRENT_DESKTOP"}});
}

bool EwmhWindows::available() const {
    if (!x_ || supportingCheck_ == XCB_NONE) return false;
    // The check window names itself when the manager is alive; a stale
    // root property left by a manager that exited does not.
    const auto check = readFirst32(x_.connection, x_.root, supportingCheck_, XCB_ATOM_WINDOW);
    if (!check || readFirst32(x_.connection, *check, supportingCheck_, XCB_ATOM_WINDOW) != check) return false;

    X11Property supported;
    if (!readProperty(x_.connection, x_.root, supported_, XCB_ATOM_ATOM, supported)) return false;
    auto atoms = supported.values32();
    auto has = [&](xcb_atom_t atom) { return std::find(atoms.begin(), atoms.end(), atom) != atoms.end(); };
    return has(activeWindow_) && has(clientList_);
}

std::vector<EwmhWindows::Client> EwmhWindows::clients() const {
    std::vector<Client> result;
    if (!x_) return result;
    X11Property list;
    // Stacking order is bottom to top; the plain list is in mapping order.
    if (!readProperty(x_.connection, x_.root, clientListStacking_, XCB_ATOM_WINDOW, list) &&
        !readProperty(x_.connection, x_.root, clientList_, XCB_ATOM_WINDOW, list))
        return result;
    auto windows = list.values32();
    std::reverse(windows.begin(), windows.end());

    // All requests first, then the replies: one round trip for the lot.
    std::vector<xcb_get_property_cookie_t> cookies;
    cookies.reserve(windows.size());
    for (xcb_window_t window : windows)
        cookies.push_back(xcb_get_property(x_.connection, 0, window, wmPid_, XCB_ATOM_CARDINAL, 0, 1));
    for (size_t i = 0; i < windows.size(); ++i) {
        Client client{windows[i], 0};
        xcb_get_property_reply_t* reply = xcb_get_property_reply(x_.connection, cookies[i], nullptr);
        if (reply) {
            if (reply->type == XCB_ATOM_CARDINAL && reply->format == 32 && xcb_get_property_value_length(reply) >= 4) {
                uint32_t pid = *static_cast<const uint32_t*>(xcb_get_property_value(reply));
                if (pid <= 0x7fffffffu) client.pid = static_cast<int32_t>(pid);
            }
            std::free(reply);
            result.push_back(client);
        }
        // No reply: the window is gone.
    }
    return result;
}

std::string EwmhWindows::title(xcb_window_t window) const {
    if (!x_) return {};
    X11Property name;
    if (readProperty(x_.connection, window, netWmName_, utf8String_, name)) return repairUtf8(name.bytes);
    if (readProperty(x_.connection, window, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, name))
        return textPropertyToUtf8(x_, name, utf8String_);
    return {};
}

std::string EwmhWindows::applicationClass(xcb_window_t window) const {
    if (!x_) return {};
    X11Property wmClass;
    if (!readProperty(x_.connection, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, wmClass)) return {};
    // "instance\0Class\0"
    const std::string& bytes = wmClass.bytes;
    size_t end = bytes.find('\0');
    if (end == std::string::npos) return {};
    std::string cls = bytes.substr(end + 1);
    if (auto nul = cls.find('\0'); nul != std::string::npos) cls.resize(nul);
    return latin1ToUtf8(cls);
}

bool EwmhWindows::activate(xcb_window_t window) const {
    if (!x_ || window == XCB_NONE) return false;
    // Window managers activate a window only on the workspace in view (openbox
    // just marks it urgent): go to the window's workspace first, as a pager does.
    const auto workspace = readFirst32(x_.connection, window, wmDesktop_, XCB_ATOM_CARDINAL);
    if (workspace && *workspace != allWorkspaces) {
        const auto current = readFirst32(x_.connection, x_.root, currentDesktop_, XCB_ATOM_CARDINAL);
        if (current && *current != *workspace &&
            !sendToRoot(x_, x_.root, currentDesktop_, {*workspace, XCB_CURRENT_TIME}))
            return false;
    }
    return sendToRoot(x_, window, activeWindow_, {sourcePager, XCB_CURRENT_TIME, activeWindow()});
}

bool EwmhWindows::waitUntilActive(const std::vector<xcb_window_t>& windows, std::chrono::milliseconds deadline) const {
    if (!x_ || windows.empty()) return false;
    // Polled rather than watched: the events of Qt's connection belong to
    // Qt's own reader, and the wait is short.
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (true) {
        if (std::find(windows.begin(), windows.end(), activeWindow()) != windows.end()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

xcb_window_t EwmhWindows::activeWindow() const {
    if (!x_) return XCB_NONE;
    return readFirst32(x_.connection, x_.root, activeWindow_, XCB_ATOM_WINDOW).value_or(XCB_NONE);
}

}  // namespace harkwell

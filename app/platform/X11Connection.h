#pragma once
// The app's way to the X server: Qt's own xcb connection when the app runs
// on the xcb platform. Offscreen, on Wayland or anywhere else there is none,
// and the X11 layers report themselves unavailable.

#include <xcb/xcb.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Xlib's display, declared as Xlib does, so that its macros stay out of
// every file but the one that converts text with it.
struct _XDisplay;

namespace harkwell {

struct X11Connection {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = XCB_NONE;
    // Xlib's display over the same connection, when Qt opened one: only
    // Xlib converts COMPOUND_TEXT (see X11TextProperty).
    _XDisplay* display = nullptr;

    explicit operator bool() const { return connection != nullptr; }
};

// Qt's connection and the default screen's root window, or an empty value.
X11Connection qtX11Connection();

// The atom of `name` (interned when the server does not know it yet); XCB_NONE on failure.
xcb_atom_t internAtom(xcb_connection_t* connection, const std::string& name);
// Each named atom into its place, all asked in one round trip; XCB_NONE where
// that failed, and everywhere without a connection.
void internAtoms(xcb_connection_t* connection,
                 std::initializer_list<std::pair<xcb_atom_t*, std::string_view>> atoms);

// The value of a window property, nothing when it is missing or of another
// type (XCB_ATOM_ANY accepts any). At most 64 KiB are read.
struct X11Property {
    xcb_atom_t type = XCB_NONE;
    uint8_t format = 0;
    std::string bytes;

    std::vector<uint32_t> values32() const;
};
bool readProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                  X11Property& out);
// The first 32-bit value of a property of that type (a window, a CARDINAL...),
// nothing when the property is missing, empty or not 32-bit.
std::optional<uint32_t> readFirst32(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                                    xcb_atom_t type);

// An EWMH client message about `window` (format 32, `data` in order), sent to
// the root window for the window manager; false when the server refused it.
bool sendToRoot(const X11Connection& x, xcb_window_t window, xcb_atom_t type, std::initializer_list<uint32_t> data);

}  // namespace harkwell

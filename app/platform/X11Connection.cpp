/*
 * Finds Qt's xcb connection and a root window, then offers the small X requests built on them:
 * turning names into atoms, reading window properties and sending client messages to the window
 * manager. With no connection, the atom helpers yield XCB_NONE for every name.
 */
#include "app/platform/X11Connection.h"

#include <QGuiApplication>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace harkwell {

X11Connection qtX11Connection() {
    X11Connection x;
    // Without a QGuiApplication, or when Qt runs on a platform with no X11 native interface, the
    // result stays empty.
    if (!qGuiApp) return x;
    auto* native = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!native || !native->connection()) return x;
    x.connection = native->connection();
    x.display = native->display();
    // The root is that of the first screen the server lists. A server listing none yields a fully
    // empty value, connection included, so no caller ever gets a connection without a root.
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(x.connection));
    if (screens.rem == 0) return X11Connection{};
    x.root = screens.data->root;
    return x;
}

xcb_atom_t internAtom(xcb_connection_t* connection, const std::string& name) {
    xcb_atom_t atom = XCB_NONE;
    internAtoms(connection, {{&atom, name}});
    return atom;
}

void internAtoms(xcb_connection_t* connection,
                 std::initializer_list<std::pair<xcb_atom_t*, std::string_view>> atoms) {
    // Every slot is cleared first, so a missing connection or a failed reply leaves XCB_NONE
    // rather than whatever the caller had there.
    for (const auto& wanted : atoms) *wanted.first = XCB_NONE;
    if (!connection) return;
    // All requests first, then the replies: one round trip for the lot.
    std::vector<xcb_intern_atom_cookie_t> cookies;
    cookies.reserve(atoms.size());
    for (const auto& [atom, name] : atoms)
        cookies.push_back(xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.data()));
    // Replies are read in the order the requests went out, with the cookie iterator moving
    // alongside the atom list.
    auto cookie = cookies.begin();
    for (const auto& wanted : atoms) {
        if (xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, *cookie++, nullptr)) {
            *wanted.first = reply->atom;
            std::free(reply);
        }
    }
}

std::vector<uint32_t> X11Property::values32() const {
    std::vector<uint32_t> values;
    if (format != 32) return values;
    // A trailing part shorter than four bytes is dropped: 10 bytes give two values.
    values.resize(bytes.size() / 4);
    std::memcpy(values.data(), bytes.data(), values.size() * 4);
    return values;
}

bool readProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                  X11Property& out) {
    // The length is counted in 32-bit units.
    auto cookie = xcb_get_property(connection, 0, window, property, type, 0, 16384);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    if (!reply) return false;
    // A missing property comes back with type None; one of another type comes back with its real
    // type and no value. Both count as not found unless XCB_ATOM_ANY was asked.
    bool found = reply->type != XCB_NONE && (type == XCB_ATOM_ANY || reply->type == type);
    if (found) {
        out.type = reply->type;
        out.format = reply->format;
        const auto* data = static_cast<const char*>(xcb_get_property_value(reply));
        out.bytes.assign(data, static_cast<size_t>(xcb_get_property_value_length(reply)));
    }
    std::free(reply);
    return found;
}

std::optional<uint32_t> readFirst32(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                                    xcb_atom_t type) {
    X11Property value;
    // A property atom of XCB_NONE means interning failed, so no request is sent.
    if (property == XCB_NONE || !readProperty(connection, window, property, type, value)) return std::nullopt;
    const auto values = value.values32();
    if (values.empty()) return std::nullopt;
    return values[0];
}

bool sendToRoot(const X11Connection& x, xcb_window_t window, xcb_atom_t type, std::initializer_list<uint32_t> data) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    // The values fill data32 from the start; any slots left over stay zero from the event's value
    // initialisation.
    std::copy(data.begin(), data.end(), event.data.data32);
    // This mask is the one EWMH asks for, so the event reaches the window manager, which selects
    // substructure redirect on the root.
    auto cookie = xcb_send_event_checked(x.connection, 0, x.root,
                                         XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                                         reinterpret_cast<const char*>(&event));
    // Checking the request waits for the server's answer, so each call costs one round trip.
    if (xcb_generic_error_t* error = xcb_request_check(x.connection, cookie)) {
        std::free(error);
        return false;
    }
    return true;
}

}  // namespace harkwell

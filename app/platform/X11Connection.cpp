#include "app/platform/X11Connection.h"

#include <QGuiApplication>

#include <cstdlib>
#include <cstring>

namespace harkwell {

X11Connection qtX11Connection() {
    X11Connection x;
    if (!qGuiApp) return x;
    auto* native = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!native || !native->connection()) return x;
    x.connection = native->connection();
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(x.connection));
    if (screens.rem == 0) return X11Connection{};
    x.root = screens.data->root;
    return x;
}

xcb_atom_t internAtom(xcb_connection_t* connection, const std::string& name) {
    auto cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.data());
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply) return XCB_NONE;
    xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

std::vector<uint32_t> X11Property::values32() const {
    std::vector<uint32_t> values;
    if (format != 32) return values;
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

}  // namespace harkwell

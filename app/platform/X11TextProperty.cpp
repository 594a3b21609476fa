#include "app/platform/X11TextProperty.h"

#include "core/capture/Utf8.h"

// Xlib last: its macros (None, Bool, Status...) clash with everything above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace harkwell {
namespace {

// Xlib converts from the property's encoding whatever the process's locale
// is; the result is a list split at NULs, joined back here.
std::string convertedByXlib(Display* display, const X11Property& property) {
    if (!display) return {};
    XTextProperty text{};
    text.value = reinterpret_cast<unsigned char*>(const_cast<char*>(property.bytes.data()));
    text.encoding = property.type;
    text.format = property.format;
    text.nitems = property.bytes.size();
    char** list = nullptr;
    int count = 0;
    // A positive result counts characters that had no equivalent and were
    // replaced; negative ones are failures.
    if (Xutf8TextPropertyToTextList(display, &text, &list, &count) < 0 || !list) return {};
    std::string joined;
    for (int i = 0; i < count; ++i) joined += list[i];
    XFreeStringList(list);
    return repairUtf8(joined);
}

}  // namespace

std::string latin1ToUtf8(std::string_view bytes) {
    std::string text;
    for (unsigned char c : bytes) appendUtf8(text, c);
    return text;
}

std::string textPropertyToUtf8(const X11Connection& x, const X11Property& property, xcb_atom_t utf8String) {
    if (property.format != 8) return {};
    if (property.type == XCB_ATOM_STRING) return latin1ToUtf8(property.bytes);
    if (property.type == utf8String && utf8String != XCB_NONE) return repairUtf8(property.bytes);
    if (property.bytes.empty()) return {};
    return convertedByXlib(x.display, property);
}

}  // namespace harkwell

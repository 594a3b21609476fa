#pragma once
// Text properties (window titles) in the encodings X clients write them in:
// STRING is Latin-1, UTF8_STRING is UTF-8, and COMPOUND_TEXT is ISO 2022
// with escape sequences, which xterm uses for any title beyond Latin-1
// ("proj — agent"). Read as Latin-1, its escapes would make the title match
// nothing, so it goes through Xlib's own conversion.

#include <string>
#include <string_view>

#include "app/platform/X11Connection.h"

namespace harkwell {

// The property's text as UTF-8. `utf8String` is the server's UTF8_STRING
// atom. COMPOUND_TEXT (and any other encoding Xlib knows) needs the
// connection's Xlib display; text that can't be converted comes out empty,
// never as the raw bytes.
std::string textPropertyToUtf8(const X11Connection& x, const X11Property& property, xcb_atom_t utf8String);

// Latin-1 bytes (a STRING property) as UTF-8.
std::string latin1ToUtf8(std::string_view bytes);

}  // namespace harkwell

/*
 * Grabs one key combination on the root window through Qt's xcb connection and turns matching
 * presses into a queued call to the action. registerChoice releases the previous grab, resolves
 * the choice's keysym to a keycode and to this server's modifier bits, grabs four lock-key
 * variants, and installs itself as a native event filter after the first success. The filter
 * compares each press with keycode_, modifiers_ and ignored_, which registerChoice sets. grabbed_
 * holds only the masks the server granted, so release ungrabs exactly those.
 */
#include "app/platform/X11GlobalHotKey.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <xcb/xcb_keysyms.h>

#include <cstdlib>

namespace harkwell {
namespace {

constexpr uint32_t keysymK = 0x006b;
constexpr uint32_t keysymJ = 0x006a;
constexpr uint32_t keysymNumLock = 0xff7f;
constexpr uint32_t keysymAltL = 0xffe9;
constexpr uint32_t keysymAltR = 0xffea;
constexpr uint32_t keysymSuperL = 0xffeb;
constexpr uint32_t keysymSuperR = 0xffec;
// Shift, Lock, Control and Mod1..Mod5; the rest of a key event's state are buttons.
constexpr uint16_t keyboardModifiers = 0xff;

// Each default is replaced by modifierBits with the modifier the server actually maps for that
// key.
struct ModifierBits {
    uint16_t numLock = XCB_MOD_MASK_2;
    uint16_t alt = XCB_MOD_MASK_1;
    uint16_t super = XCB_MOD_MASK_4;
};

// Which modifier carries NumLock, Alt and Super on this server; the usual
// bits when the mapping cannot be read.
ModifierBits modifierBits(xcb_connection_t* c, xcb_key_symbols_t* symbols) {
    ModifierBits bits;
    auto* reply = xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr);
    if (!reply) return bits;
    // Eight modifiers, each with its keys in a row of `perModifier` (0 = none).
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(reply);
    const int perModifier = reply->keycodes_per_modifier;
    // The lowest modifier carrying one of `wanted`'s keycodes.
    auto modifierOf = [&](const xcb_keycode_t* wanted) -> std::optional<uint16_t> {
        // Index i runs through all eight rows of the map, and i / perModifier is the row. With
        // perModifier 3, index 7 lies in row 2, giving bit 1 << 2.
        for (int i = 0; i < 8 * perModifier; ++i) {
            if (codes[i] == 0) continue;
            // The keycode list from xcb_key_symbols_get_keycode ends with XCB_NO_SYMBOL.
            for (const xcb_keycode_t* w = wanted; *w != XCB_NO_SYMBOL; ++w)
                if (*w == codes[i]) return static_cast<uint16_t>(1u << (i / perModifier));
        }
        return std::nullopt;
    };
    auto find = [&](std::initializer_list<uint32_t> keysyms, uint16_t fallback) -> uint16_t {
        // Keysyms are tried in order, so a mapped left key wins over the right one.
        for (uint32_t keysym : keysyms) {
            xcb_keycode_t* wanted = xcb_key_symbols_get_keycode(symbols, keysym);
            if (!wanted) continue;
            const auto modifier = modifierOf(wanted);
            std::free(wanted);
            if (modifier) return *modifier;
        }
        return fallback;
    };
    bits.numLock = find({keysymNumLock}, bits.numLock);
    bits.alt = find({keysymAltL, keysymAltR}, bits.alt);
    bits.super = find({keysymSuperL, keysymSuperR}, bits.super);
    std::free(reply);
    return bits;
}

}  // namespace

// HotKeyCombination takes the keysym, then control, alt and super in that order.
std::optional<HotKeyCombination> combination(HotKeyChoice choice) {
    switch (choice) {
        case HotKeyChoice::controlOptionK: return HotKeyCombination{keysymK, true, true, false};
        case HotKeyChoice::controlOptionCommandK: return HotKeyCombination{keysymK, true, true, true};
        case HotKeyChoice::optionCommandJ: return HotKeyCombination{keysymJ, false, true, true};
        case HotKeyChoice::off: return std::nullopt;
    }
    // Reached only with a value outside the enumeration.
    return std::nullopt;
}

X11GlobalHotKey::X11GlobalHotKey(X11Connection x11) : x_(x11) {}

// Grabs are dropped before the filter goes. The filter is removed only when it was installed and
// an application still exists.
X11GlobalHotKey::~X11GlobalHotKey() {
    release();
    if (filterInstalled_ && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void X11GlobalHotKey::release() {
    if (!x_ || grabbed_.empty()) return;
    // Each held mask is ungrabbed with keycode_; registerChoice replaces keycode_ only after
    // calling release, so the keycode still matches the grabs.
    for (uint16_t modifiers : grabbed_) xcb_ungrab_key(x_.connection, keycode_, x_.root, modifiers);
    grabbed_.clear();
    xcb_flush(x_.connection);
}

bool X11GlobalHotKey::registerChoice(HotKeyChoice choice) {
    // The previous shortcut goes first, whatever comes next.
    release();
    auto wanted = combination(choice);
    // Off asks for nothing, so it succeeds even without an X connection.
    if (!wanted) return true;
    if (!x_) return false;

    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(x_.connection);
    if (!symbols) return false;
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, wanted->keysym);
    // The modifier map is read while the symbol table is still alive, since modifierBits looks
    // keycodes up in it.
    const ModifierBits bits = modifierBits(x_.connection, symbols);
    xcb_key_symbols_free(symbols);
    if (!codes) return false;
    // Only the first keycode that produces the keysym is grabbed.
    const xcb_keycode_t keycode = codes[0];
    std::free(codes);
    if (keycode == XCB_NO_SYMBOL) return false;

    keycode_ = keycode;
    // For controlOptionK with Alt on Mod1 this is Control (4) | Mod1 (8) = 12.
    modifiers_ = static_cast<uint16_t>((wanted->control ? XCB_MOD_MASK_CONTROL : 0) | (wanted->alt ? bits.alt : 0) |
                                       (wanted->super ? bits.super : 0));
    ignored_ = static_cast<uint16_t>(XCB_MOD_MASK_LOCK | bits.numLock);

    // The key with and without CapsLock and NumLock, since either may be on.
    const uint16_t variants[] = {0, XCB_MOD_MASK_LOCK, bits.numLock,
                                 static_cast<uint16_t>(XCB_MOD_MASK_LOCK | bits.numLock)};
    std::vector<std::pair<uint16_t, xcb_void_cookie_t>> cookies;
    for (uint16_t extra : variants) {
        const uint16_t modifiers = static_cast<uint16_t>(modifiers_ | extra);
        // Asynchronous modes keep keyboard and pointer events flowing while the key is grabbed.
        cookies.emplace_back(modifiers, xcb_grab_key_checked(x_.connection, 1, x_.root, modifiers, keycode,
                                                             XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    }
    bool refused = false;
    // Every request is checked, even after a refusal, so grabbed_ lists each mask the server
    // granted and release can give them all back.
    for (const auto& [modifiers, cookie] : cookies) {
        if (xcb_generic_error_t* error = xcb_request_check(x_.connection, cookie)) {
            // BadAccess: another client holds this combination.
            refused = true;
            std::free(error);
        } else {
            grabbed_.push_back(modifiers);
        }
    }
    if (refused) {
        // A partial grab would fire only with some lock keys on: give it all back.
        release();
        return false;
    }
    // The filter goes in once, on the first successful grab, and stays until the destructor. With
    // nothing grabbed, it passes every event on.
    if (!filterInstalled_ && QCoreApplication::instance()) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        filterInstalled_ = true;
    }
    return true;
}

bool X11GlobalHotKey::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (grabbed_.empty() || eventType != "xcb_generic_event_t") return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // The high bit marks an event another client sent with SendEvent; masking it off lets such
    // presses count too.
    if ((event->response_type & 0x7f) != XCB_KEY_PRESS) return false;
    auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
    // Only presses reported on the root window, where the grab was made, count.
    if (press->detail != keycode_ || press->event != x_.root) return false;
    // Button bits above 0xff and the lock keys are masked off before comparing. A state of 28
    // (Control, Mod1 and NumLock on Mod2) gives 28 & ~(2 | 16) = 12, which matches Control+Alt.
    if ((press->state & keyboardModifiers & ~ignored_) != modifiers_) return false;
    // Each press is its own main-thread task; the filter returns at once.
    if (action_) QTimer::singleShot(0, QCoreApplication::instance(), action_);
    return true;
}

// An empty connection from qtX11Connection makes every choice but off fail in registerChoice.
std::unique_ptr<GlobalHotKey> makeGlobalHotKey() { return std::make_unique<X11GlobalHotKey>(qtX11Connection()); }

}  // namespace harkwell

#pragma once
// The global shortcut on X11: a passive key grab on the root window through
// Qt's own xcb connection (with and without CapsLock and NumLock), read by a
// native event filter. Another client holding any of those grabs means the
// shortcut is not registered. On any other platform only "off" registers.

#include <QAbstractNativeEventFilter>

#include <cstdint>
#include <optional>
#include <vector>

#include "app/platform/GlobalHotKey.h"
#include "app/platform/X11Connection.h"

namespace harkwell {

// The key and modifiers of a choice; Control→Control, Option→Alt, Command→Super.
struct HotKeyCombination {
    uint32_t keysym = 0;  // X11 keysym of the key, lower case
    bool control = false;
    bool alt = false;
    bool super = false;

    bool operator==(const HotKeyCombination&) const = default;
};
// Nothing for `off`.
std::optional<HotKeyCombination> combination(HotKeyChoice choice);

class X11GlobalHotKey final : public GlobalHotKey, private QAbstractNativeEventFilter {
public:
    explicit X11GlobalHotKey(X11Connection x11);
    ~X11GlobalHotKey() override;
    X11GlobalHotKey(const X11GlobalHotKey&) = delete;
    X11GlobalHotKey& operator=(const X11GlobalHotKey&) = delete;

    void setAction(std::function<void()> action) override { action_ = std::move(action); }
    bool registerChoice(HotKeyChoice choice) override;

private:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    void release();

    X11Connection x_;
    std::function<void()> action_;
    bool filterInstalled_ = false;
    xcb_keycode_t keycode_ = 0;
    uint16_t modifiers_ = 0;  // wanted modifier mask
    uint16_t ignored_ = 0;    // CapsLock and NumLock, which may be on or off
    std::vector<uint16_t> grabbed_;  // modifier masks grabbed with keycode_
};

// Qt's X11 connection when the app runs on xcb; otherwise a hot key that
// registers nothing but "off".
std::unique_ptr<GlobalHotKey> makeGlobalHotKey();

}  // namespace harkwell

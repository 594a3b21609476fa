#pragma once
// The one system-wide shortcut that brings the next waiting agent forward:
// the service that registers one of the choices.

#include <functional>
#include <memory>

#include "app/state/AppEnums.h"

namespace harkwell {

class GlobalHotKey {
public:
    virtual ~GlobalHotKey() = default;
    // What a press does; called on the main thread, once per press.
    virtual void setAction(std::function<void()> action) = 0;
    // Releases the registered shortcut, then registers `choice`; true when
    // `choice` is off or the registration took.
    virtual bool registerChoice(HotKeyChoice choice) = 0;
};

}  // namespace harkwell

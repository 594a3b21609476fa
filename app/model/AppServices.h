#pragma once
// The app model's seams to the services that live outside the model core: the
// global shortcut, the Island panel, the application's appearance and its end.
// The defaults do nothing (a shortcut other than "off" is reported as not
// registered); the app entry installs the real services.

#include <functional>
#include <map>

#include "app/state/AppEnums.h"
#include "core/capture/AgentEvent.h"
#include "core/capture/Date.h"
#include "store/IngestionEngine.h"

namespace harkwell {

class AppModel;

class AppServices {
public:
    virtual ~AppServices() = default;

    // Called once by the model's constructor, before anything else here.
    virtual void attach(AppModel& model) { (void)model; }

    // Replaces the registered shortcut by `choice`; true when `choice` is
    // off or the registration took. Asked only when the model was given no
    // GlobalHotKey of its own (AppModelOptions::hotKey).
    virtual bool registerHotKey(HotKeyChoice choice) { return choice == HotKeyChoice::off; }
    // Shows the Island (creating it the first time) or hides it.
    virtual void setIslandShown(bool shown) { (void)shown; }
    // The application's appearance from the setting.
    virtual void applyAppearance(AppearanceMode mode) { (void)mode; }
    // "--dev-appearance": light or dark for this run only.
    virtual void forceAppearance(bool light) { (void)light; }
    // Ends the app: another copy owns its data folder now.
    virtual void quit() {}
};

}  // namespace harkwell

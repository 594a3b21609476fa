#include "app/shell/DesktopServices.h"

#include <QCoreApplication>

#include "app/qml/types/Appearance.h"
#include "app/shell/HarkwellApp.h"

namespace harkwell {

void DesktopServices::setIslandShown(bool shown) { app_.setIslandShown(shown); }
void DesktopServices::applyAppearance(AppearanceMode mode) { app_.appearance().apply(mode); }
void DesktopServices::forceAppearance(bool light) { app_.appearance().force(light); }
// Through the event loop, as the Quit action and SIGTERM end the app.
void DesktopServices::quit() { QCoreApplication::quit(); }

}  // namespace harkwell

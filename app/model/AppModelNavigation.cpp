// The app model and its navigation part: what the part is given, and what it
// follows of the settings.
#include "app/model/AppModel.h"

#include "app/model/Navigation.h"
#include "app/model/PropertyValues.h"
#include "app/model/Sessions.h"
#include "app/model/Settings.h"

namespace harkwell {

void AppModel::setUpNavigation(AppModelOptions& options) {
    NavigationContext context{
        .log = log_,
        .clock = clock_,
        .sessions = *sessions_,
        .jumpToTerminalOnClick = [this] { return settings_->jumpToTerminalOnClick(); },
        .hotKeyChoice = [this] { return settings_->nextWaitingHotKey(); },
        .openMainWindow = [this] { openMainWindow(); },
        // The welcome until the user has once left it.
        .section = settings_->welcomeSeen() ? SidebarSection::overview : SidebarSection::welcome,
        .jumpPlatform = std::move(options.jumpPlatform),
        .processTable = std::move(options.processTable),
        .editorsFolder = paths_.editorsDirectory(),
        .editorRequestsFolder = paths_.editorRequestsDirectory(),
        .hotKey = std::move(options.hotKey),
        .registerHotKey = [this](HotKeyChoice choice) { return services_->registerHotKey(choice); },
    };
    navigation_ = std::make_unique<Navigation>(std::move(context), this);
    Navigation* part = navigation_.get();
    connect(part, &Navigation::welcomeLeft, this, [this] { settings_->setWelcomeSeen(true); });
    connect(settings_.get(), &Settings::nextWaitingHotKeyChanged, part, &Navigation::nextWaitingHotKeyLabelChanged);
    connect(settings_.get(), &Settings::nextWaitingHotKeyAssigned, part, &Navigation::registerHotKey);
}

}  // namespace harkwell

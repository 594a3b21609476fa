#pragma once
// The app's own enumerations: main-window sections, the session list filter,
// the appearance setting, the global shortcut choices and the notification
// permission states. Raw values equal the case names, so `enumFromRaw` reads
// the stored settings back.

#include <string_view>

#include "core/capture/AgentEvent.h"
#include "core/sessions/SessionSnapshot.h"

namespace harkwell {

enum class SidebarSection { welcome, overview, activity, integrations, notifications, settings, diagnostics };
enum class StatusFilter { all, needsAttention, working, completed, problems };
enum class AppearanceMode { automatic, light, dark };  // raw value of `automatic` is "auto"
enum class HotKeyChoice { controlOptionK, controlOptionCommandK, optionCommandJ, off };
enum class NotificationAuthorization { unknown, notDetermined, denied, authorized, provisional };

HARKWELL_ENUM_CASES(SidebarSection, SidebarSection::welcome, SidebarSection::overview,
                    SidebarSection::activity, SidebarSection::integrations,
                    SidebarSection::notifications, SidebarSection::settings,
                    SidebarSection::diagnostics);
HARKWELL_ENUM_CASES(StatusFilter, StatusFilter::all, StatusFilter::needsAttention, StatusFilter::working,
                    StatusFilter::completed, StatusFilter::problems);
HARKWELL_ENUM_CASES(AppearanceMode, AppearanceMode::automatic, AppearanceMode::light, AppearanceMode::dark);
HARKWELL_ENUM_CASES(HotKeyChoice, HotKeyChoice::controlOptionK, HotKeyChoice::controlOptionCommandK,
                    HotKeyChoice::optionCommandJ, HotKeyChoice::off);
HARKWELL_ENUM_CASES(NotificationAuthorization, NotificationAuthorization::unknown,
                    NotificationAuthorization::notDetermined, NotificationAuthorization::denied,
                    NotificationAuthorization::authorized, NotificationAuthorization::provisional);

std::string_view rawValue(SidebarSection value);
std::string_view rawValue(StatusFilter value);
std::string_view rawValue(AppearanceMode value);
std::string_view rawValue(HotKeyChoice value);
std::string_view rawValue(NotificationAuthorization value);
// The permission's display text: "Checking…", "Not requested yet", "No
// notification service running" (denied), "Allowed", "Allowed quietly".
std::string_view label(NotificationAuthorization value);
// Whether the permission lets notifications through.
bool allowsDelivery(NotificationAuthorization value);

// What the settings picker, the tray menu and the Island show for a shortcut choice.
std::string_view label(HotKeyChoice value);

// Whether a session shown with `status` belongs under the filter. Callers pass
// the displayed status, so a stale session counts as a problem, not as working.
bool matches(StatusFilter filter, SessionStatus status);

}  // namespace harkwell

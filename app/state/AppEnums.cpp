/*
 * Turns the app's enumerations into the strings stored in settings and shown on screen. It also
 * holds two small rules over them: which notification permissions let notifications through, and
 * which session statuses a list filter keeps. Each function is a switch with one branch per named
 * case. A value outside the named cases falls through to an empty string or to false.
 */
#include "app/state/AppEnums.h"

namespace harkwell {

std::string_view rawValue(SidebarSection value) {
    switch (value) {
        case SidebarSection::welcome: return "welcome";
        case SidebarSection::overview: return "overview";
        case SidebarSection::activity: return "activity";
        case SidebarSection::integrations: return "integrations";
        case SidebarSection::notifications: return "notifications";
        case SidebarSection::settings: return "settings";
        case SidebarSection::diagnostics: return "diagnostics";
    }
    // Reached only for a value that is none of the named sections, and likewise after each switch
    // below.
    return "";
}

std::string_view rawValue(StatusFilter value) {
    switch (value) {
        case StatusFilter::all: return "all";
        case StatusFilter::needsAttention: return "needsAttention";
        case StatusFilter::working: return "working";
        case StatusFilter::completed: return "completed";
        case StatusFilter::problems: return "problems";
    }
    return "";
}

std::string_view rawValue(AppearanceMode value) {
    switch (value) {
        // The one raw value that differs from its case name; stored settings hold "auto" for the
        // automatic mode.
        case AppearanceMode::automatic: return "auto";
        case AppearanceMode::light: return "light";
        case AppearanceMode::dark: return "dark";
    }
    return "";
}

std::string_view rawValue(HotKeyChoice value) {
    switch (value) {
        case HotKeyChoice::controlOptionK: return "controlOptionK";
        case HotKeyChoice::controlOptionCommandK: return "controlOptionCommandK";
        case HotKeyChoice::optionCommandJ: return "optionCommandJ";
        case HotKeyChoice::off: return "off";
    }
    return "";
}

// Display names use the Ctrl, Alt and Super key names, while the raw values above keep the case
// names for storage.
std::string_view label(HotKeyChoice value) {
    switch (value) {
        case HotKeyChoice::controlOptionK: return "Ctrl+Alt+K";
        case HotKeyChoice::controlOptionCommandK: return "Ctrl+Alt+Super+K";
        case HotKeyChoice::optionCommandJ: return "Alt+Super+J";
        case HotKeyChoice::off: return "Off";
    }
    return "";
}

std::string_view rawValue(NotificationAuthorization value) {
    switch (value) {
        case NotificationAuthorization::unknown: return "unknown";
        case NotificationAuthorization::notDetermined: return "notDetermined";
        case NotificationAuthorization::denied: return "denied";
        case NotificationAuthorization::authorized: return "authorized";
        case NotificationAuthorization::provisional: return "provisional";
    }
    return "";
}

std::string_view label(NotificationAuthorization value) {
    switch (value) {
        case NotificationAuthorization::unknown: return "Checking…";
        case NotificationAuthorization::notDetermined: return "Not requested yet";
        // This is the text the user reads when the permission is denied.
        case NotificationAuthorization::denied: return "No notification service running";
        case NotificationAuthorization::authorized: return "Allowed";
        case NotificationAuthorization::provisional: return "Allowed quietly";
    }
    return "";
}

// Unknown, notDetermined and denied all block delivery; only a granted permission, full or quiet,
// lets notifications through.
bool allowsDelivery(NotificationAuthorization value) {
    return value == NotificationAuthorization::authorized || value == NotificationAuthorization::provisional;
}


// The all filter accepts every status; each other filter accepts exactly one status, except
// problems, which groups three.
bool matches(StatusFilter filter, SessionStatus status) {
    switch (filter) {
        case StatusFilter::all: return true;
        case StatusFilter::needsAttention: return status == SessionStatus::needsAttention;
        case StatusFilter::working: return status == SessionStatus::working;
        case StatusFilter::completed: return status == SessionStatus::completed;
        // Stale only appears as a display status, so a stored working session counts here only
        // after the caller has worked out that it shows as stale.
        case StatusFilter::problems:
            return status == SessionStatus::failed || status == SessionStatus::interrupted ||
                   status == SessionStatus::stale;
    }
    // A filter value outside the named cases matches no session.
    return false;
}

}  // namespace harkwell

#pragma once
// The desktop's notification server (org.freedesktop.Notifications) as the
// app sees it. The real one talks D-Bus (DBusNotificationServer); tests put a
// fake in its place.
//
// Every call answers through its callback exactly once, on the main thread,
// never from inside the call itself and never after the object is destroyed.
// A server that never answers ends its call with `noReply` after the
// implementation's time-out.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace harkwell {

// One notification as the server receives it.
struct NotificationRequest {
    std::string appName;
    std::string summary;
    std::string body;          // already escaped when the server reads markup
    std::string desktopEntry;  // the "desktop-entry" hint
    // The "sound-name" hint when set; otherwise "suppress-sound" is sent.
    std::optional<std::string> soundName;

    bool operator==(const NotificationRequest&) const = default;
};

struct NotificationServerError {
    enum class Kind {
        noServer,      // nobody owns the name and nothing can be activated
        noReply,       // the server did not answer in time
        disconnected,  // the session bus went away
        refused,       // the server (or the bus) answered with an error
    };
    Kind kind = Kind::refused;
    std::string name;     // the D-Bus error name
    std::string message;  // the D-Bus error text

    bool operator==(const NotificationServerError&) const = default;
};

enum class ServerPresence { running, activatable, absent };

class NotificationServer {
public:
    struct Events {
        // A notification's action was invoked. Only signals from the bus name
        // that currently owns the server are reported.
        std::function<void(uint32_t id, const std::string& action)> actionInvoked;
        // The server closed a notification (expired, dismissed, clicked...).
        std::function<void(uint32_t id)> closed;
        // The server appeared on the bus, left it, or was replaced: its
        // notification ids, capabilities and presence are no longer known.
        std::function<void()> ownerChanged;
    };

    struct PresenceResult {
        ServerPresence presence = ServerPresence::absent;
        std::optional<NotificationServerError> error;  // the bus could not be asked
    };
    struct CapabilitiesResult {
        std::vector<std::string> capabilities;
        std::optional<NotificationServerError> error;
    };
    struct NotifyResult {
        std::optional<uint32_t> id;                    // present on success
        std::optional<NotificationServerError> error;  // present on failure
    };

    virtual ~NotificationServer() = default;

    virtual void setEvents(Events events) = 0;
    // Whether a server owns the name now, or could be started on demand.
    virtual void presence(std::function<void(PresenceResult)> done) = 0;
    // The server's capabilities ("body-markup", "actions", ...).
    virtual void capabilities(std::function<void(CapabilitiesResult)> done) = 0;
    // Shows one notification with a single "default" action.
    virtual void notify(const NotificationRequest& request, std::function<void(NotifyResult)> done) = 0;
};

}  // namespace harkwell

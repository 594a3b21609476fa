#pragma once
// The app's desktop notifications: delivery of one NotificationContent, the
// count of those still shown, the permission as the desktop grants it, and
// the route from a click back to the session.
//
// On this desktop "permission" means a notification server exists: one that
// owns org.freedesktop.Notifications, or one the bus can start. Anything else
// reads as denied. The server's notification ids are mapped back to the
// session and event they announce, so a click finds its session.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/platform/NotificationServer.h"
#include "app/state/AppEnums.h"
#include "core/sessions/NotificationPolicy.h"

namespace harkwell {

// Why a notification could not be shown.
struct NotificationError {
    std::string description;  // for the user: a sentence
    std::string detail;       // for the log: the bus's error name and text
    bool noReply = false;     // the server did not answer in time

    bool operator==(const NotificationError&) const = default;
};

class NotificationService final {
public:
    static constexpr const char* appName = "Harkwell";
    static constexpr const char* desktopEntry = "com.harkwell.Harkwell";
    static constexpr const char* soundName = "message-new-instant";

    explicit NotificationService(std::unique_ptr<NotificationServer> server);
    ~NotificationService();
    NotificationService(const NotificationService&) = delete;
    NotificationService& operator=(const NotificationService&) = delete;

    // Called with the session storage identifier of a clicked notification.
    void setOnOpenSession(std::function<void(const std::string&)> handler) { onOpenSession_ = std::move(handler); }
    // Called when the server appears, leaves or is replaced.
    void setOnServerChanged(std::function<void()> handler) { onServerChanged_ = std::move(handler); }

    // Shows `content` now; `done` gets nothing on success, else the error.
    void deliver(const NotificationContent& content, std::function<void(std::optional<NotificationError>)> done);
    // Notifications sent to the current server that it has not reported closed.
    int64_t deliveredNotificationCount() const { return static_cast<int64_t>(shown_.size()); }
    // The permission as the desktop grants it.
    void authorization(std::function<void(NotificationAuthorization)> done);
    // There is no prompt to show: the answer is whether a server exists.
    void requestAuthorization(std::function<void(bool granted, std::optional<NotificationError>)> done);

    // The request `deliver` sends for `content` to a server with `capabilities`.
    static NotificationRequest requestFor(const NotificationContent& content,
                                          const std::vector<std::string>& capabilities);
    // The user's sentence and the log's text for a server error.
    static NotificationError errorFor(const NotificationServerError& error);
    // A delivery given up without asking a server that let an earlier one
    // time out: the user reads the same sentence, the log says it was not sent.
    static NotificationError notSentAfter(const NotificationError& timeOut);

private:
    struct Shown {
        std::string sessionID;
        std::string eventID;
    };
    void send(const NotificationContent& content, std::function<void(std::optional<NotificationError>)> done);
    void serverChanged();
    void clicked(uint32_t id, const std::string& action);

    std::unique_ptr<NotificationServer> server_;
    std::function<void(const std::string&)> onOpenSession_;
    std::function<void()> onServerChanged_;
    std::map<uint32_t, Shown> shown_;
    std::optional<std::vector<std::string>> capabilities_;
    // Bumped when the server changes: answers of the previous server are
    // not mixed into the current one's ids and capabilities.
    uint64_t generation_ = 0;
};

// `text` with "&", "<" and ">" written as entities, for servers whose
// bodies are markup.
std::string escapeMarkup(const std::string& text);

}  // namespace harkwell

/*
 * Turns notification content into requests for a notification server, sends them, and maps the ids
 * the server returns back to sessions so that a click on a body opens the right session. The first
 * delivery asks the server what it renders and caches the answer. Later deliveries reuse that
 * cache until the server changes. The constructor installs callbacks for clicks, closures and
 * owner changes, and shown_ holds the ids that have not yet been reported closed. A generation
 * counter rises on every server change, so answers that arrive afterwards still finish their
 * callbacks but write nothing into the cache or the id map.
 */
#include "app/model/NotificationService.h"

#include <algorithm>

namespace harkwell {

// Works one char at a time and rewrites only '&', '<' and '>'. Multibyte UTF-8 bytes pass through
// untouched. Existing entities are escaped again, so "&amp;" becomes "&amp;amp;" and "a&b" becomes
// "a&amp;b".
std::string escapeMarkup(const std::string& text) {
    std::string out;
    // The output is never shorter than the input, so this reservation is a lower bound.
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
    return out;
}

// Each event lambda captures this. That holds up because server_ is owned here and is destroyed
// together with the service.
NotificationService::NotificationService(std::unique_ptr<NotificationServer> server) : server_(std::move(server)) {
    NotificationServer::Events events;
    events.actionInvoked = [this](uint32_t id, const std::string& action) { clicked(id, action); };
    // Dropping the id lowers deliveredNotificationCount, and a later click on the same id, which
    // the server may reuse, opens nothing.
    events.closed = [this](uint32_t id) { shown_.erase(id); };
    events.ownerChanged = [this] { serverChanged(); };
    server_->setEvents(std::move(events));
}

NotificationService::~NotificationService() = default;

NotificationRequest NotificationService::requestFor(const NotificationContent& content,
                                                    const std::vector<std::string>& capabilities) {
    // Bodies carry outside text (folder and tool names, error types); a
    // server that renders markup must show it as the characters it is.
    const bool markup = std::find(capabilities.begin(), capabilities.end(), "body-markup") != capabilities.end();
    NotificationRequest request;
    request.appName = appName;
    request.summary = content.title;
    // With "body-markup" listed, a body of "<i>a</i>" is sent as "&lt;i&gt;a&lt;/i&gt;". Without
    // it, the body is sent as given. The summary is never escaped.
    request.body = markup ? escapeMarkup(content.body) : content.body;
    request.desktopEntry = desktopEntry;
    // Without playSound, soundName stays unset.
    if (content.playSound) request.soundName = soundName;
    return request;
}

NotificationError NotificationService::errorFor(const NotificationServerError& error) {
    NotificationError result;
    // Name "X" with message "m" gives "X: m". An empty message gives just "X".
    result.detail = error.message.empty() ? error.name : error.name + ": " + error.message;
    result.noReply = error.kind == NotificationServerError::Kind::noReply;
    switch (error.kind) {
        case NotificationServerError::Kind::noServer: result.description = "No notification service is running."; break;
        case NotificationServerError::Kind::noReply:
            result.description = "The notification service did not answer in time.";
            break;
        case NotificationServerError::Kind::disconnected:
            result.description = "The desktop's session bus is not available.";
            break;
        case NotificationServerError::Kind::refused:
            // "too many" gives "...reported an error: too many". An empty message ends the
            // sentence with a period.
            result.description = "The notification service reported an error" +
                                 (error.message.empty() ? std::string(".") : ": " + error.message);
            break;
    }
    return result;
}

// Only the log text changes; the user's sentence stays the one from the time-out.
NotificationError NotificationService::notSentAfter(const NotificationError& timeOut) {
    NotificationError error = timeOut;
    error.detail += " (not sent: an earlier notification got no answer in time)";
    return error;
}

void NotificationService::deliver(const NotificationContent& content,
                                  std::function<void(std::optional<NotificationError>)> done) {
    // Any cached list counts, including an empty one, so each server is asked for capabilities at
    // most once after a successful answer.
    if (capabilities_) return send(content, std::move(done));
    const uint64_t generation = generation_;
    server_->capabilities(
        [this, generation, content, done = std::move(done)](NotificationServer::CapabilitiesResult result) mutable {
            // A server that cannot say what it renders would not take the
            // notification either; fail now rather than wait a second time.
            if (result.error) return done(errorFor(*result.error));
            // If the server changed meanwhile, the answer is discarded. The content is still sent,
            // using whatever capabilities_ holds now; if it is unset, the empty list applies and
            // the body goes out unescaped.
            if (generation == generation_) capabilities_ = std::move(result.capabilities);
            send(content, std::move(done));
        });
}

void NotificationService::send(const NotificationContent& content,
                               std::function<void(std::optional<NotificationError>)> done) {
    const uint64_t generation = generation_;
    // capabilities_ may have been reset by serverChanged between the query and this call, hence
    // value_or.
    server_->notify(requestFor(content, capabilities_.value_or(std::vector<std::string>{})),
                    [this, generation, sessionID = content.sessionStorageID, eventID = content.eventID.string(),
                     done = std::move(done)](NotificationServer::NotifyResult result) {
                        if (!result.id) {
                            // A reply with neither an id nor an error is turned into text from a
                            // default-constructed error.
                            done(errorFor(result.error.value_or(NotificationServerError{})));
                            return;
                        }
                        // An id from a server that has since left names nothing now.
                        if (generation == generation_) shown_[*result.id] = Shown{sessionID, eventID};
                        done(std::nullopt);
                    });
}

void NotificationService::authorization(std::function<void(NotificationAuthorization)> done) {
    server_->presence([done = std::move(done)](NotificationServer::PresenceResult result) {
        // Only the presence value decides the answer here: absent means denied, and the error
        // field is not read.
        done(result.presence == ServerPresence::absent ? NotificationAuthorization::denied
                                                       : NotificationAuthorization::authorized);
    });
}

void NotificationService::requestAuthorization(
    std::function<void(bool granted, std::optional<NotificationError>)> done) {
    server_->presence([done = std::move(done)](NotificationServer::PresenceResult result) {
        // Unlike authorization, a failed presence query reports its error and grants nothing.
        if (result.error) return done(false, errorFor(*result.error));
        done(result.presence != ServerPresence::absent, std::nullopt);
    });
}

void NotificationService::serverChanged() {
    // Bumped first, so answers already in flight see the new generation.
    ++generation_;
    // The old server's notifications went with it.
    shown_.clear();
    // Unset rather than emptied, so the next deliver queries the new server.
    capabilities_.reset();
    if (onServerChanged_) onServerChanged_();
}

void NotificationService::clicked(uint32_t id, const std::string& action) {
    // Only the body click; the server also reports actions of other apps'
    // notifications, whose ids are not in the map.
    if (action != "default") return;
    auto it = shown_.find(id);
    if (it == shown_.end()) return;
    // The ID is copied out of the map before the handler runs, so the string stays valid even if
    // the handler changes shown_.
    const std::string sessionID = it->second.sessionID;
    if (onOpenSession_) onOpenSession_(sessionID);
}

}  // namespace harkwell

#pragma once
// A notification server for in-process tests: it records every request,
// answers from the event loop like the bus does, and lets the test click,
// close, refuse, hold answers or replace the server.

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/platform/NotificationServer.h"

namespace harkwell::testing {

class FakeNotificationServer final : public QObject, public NotificationServer {
public:
    ServerPresence presenceValue = ServerPresence::running;
    std::optional<NotificationServerError> presenceError;
    std::vector<std::string> capabilityList{"actions", "body"};
    std::optional<NotificationServerError> capabilitiesError;
    std::optional<NotificationServerError> notifyError;
    // While set, Notify answers wait for release().
    bool holdAnswers = false;
    // While set, presence answers wait for release().
    bool holdPresence = false;

    std::vector<NotificationRequest> requests;
    std::vector<uint32_t> ids;  // the id given to each answered request, in order
    int capabilityQueries = 0;
    int presenceQueries = 0;

    void setEvents(Events events) override { events_ = std::move(events); }

    void presence(std::function<void(PresenceResult)> done) override {
        ++presenceQueries;
        auto answer = [this, done = std::move(done)] {
            done({presenceError ? ServerPresence::absent : presenceValue, presenceError});
        };
        if (holdPresence) held_.push_back(std::move(answer));
        else later(std::move(answer));
    }

    void capabilities(std::function<void(CapabilitiesResult)> done) override {
        ++capabilityQueries;
        later([this, done = std::move(done)] { done({capabilitiesError ? std::vector<std::string>{} : capabilityList, capabilitiesError}); });
    }

    void notify(const NotificationRequest& request, std::function<void(NotifyResult)> done) override {
        requests.push_back(request);
        auto answer = [this, done = std::move(done)] {
            if (notifyError) return done({std::nullopt, notifyError});
            ids.push_back(nextId_);
            done({nextId_++, std::nullopt});
        };
        if (holdAnswers) held_.push_back(std::move(answer));
        else later(std::move(answer));
    }

    // Answers the held calls.
    void release() {
        auto held = std::move(held_);
        held_.clear();
        for (auto& answer : held) answer();
    }

    void click(uint32_t id, const std::string& action = "default") {
        if (events_.actionInvoked) events_.actionInvoked(id, action);
    }
    void close(uint32_t id) {
        if (events_.closed) events_.closed(id);
    }
    // The server left or another one took its place; ids start afresh.
    void replace(ServerPresence presence) {
        presenceValue = presence;
        nextId_ = 1;
        if (events_.ownerChanged) events_.ownerChanged();
    }

private:
    void later(std::function<void()> work) { QTimer::singleShot(0, this, std::move(work)); }

    Events events_;
    uint32_t nextId_ = 1;
    std::vector<std::function<void()>> held_;
};

}  // namespace harkwell::testing

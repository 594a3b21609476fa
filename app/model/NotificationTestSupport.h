#pragma once
// Shared pieces of the notification and reminder tests: a clock the test
// moves, a model wired to a fake notification server, and a fixed locale so
// the time texts are known.

#include <QLocale>

#include <atomic>
#include <memory>

#include "app/model/Notifications.h"
#include "app/model/AppTestSupport.h"
#include "app/platform/FakeNotificationServer.h"

namespace harkwell::testing {

// Read by the ingestion worker too, so the time is atomic.
class FakeClock final : public Clock {
public:
    explicit FakeClock(Date start) : ms_(start.time_since_epoch().count()) {}
    Date now() const override { return Date(Milliseconds(ms_.load())); }
    void set(Date value) { ms_ = value.time_since_epoch().count(); }

private:
    std::atomic<int64_t> ms_;
};

// 2026-03-02 14:03:05 UTC, a Monday afternoon.
inline Date fixedNoon() { return dateFromUnixSeconds(1772460185.0); }

struct NotificationFixture : AppFixture {
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(fixedNoon());
    FakeNotificationServer* server = nullptr;  // owned by the model once built
    QLocale previousLocale;

    NotificationFixture() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    ~NotificationFixture() { QLocale::setDefault(previousLocale); }

    // A model at the fixed clock and UTC; with `withService` false it has no
    // notification service at all.
    std::unique_ptr<AppModel> makeModel(bool withService = true, std::vector<std::string> arguments = {"harkwell"},
                                        std::function<void(FakeNotificationServer&)> configure = {}) {
        AppModelOptions o = options(std::move(arguments));
        o.clock = clock;
        o.calendar = std::make_shared<FixedOffsetCalendar>();
        o.pollInterval = std::chrono::hours(1);
        o.tickInterval = std::chrono::hours(1);
        server = nullptr;
        if (withService) {
            auto fake = std::make_unique<FakeNotificationServer>();
            server = fake.get();
            if (configure) configure(*fake);
            o.notifier = std::make_unique<NotificationService>(std::move(fake));
        }
        auto model = std::make_unique<AppModel>(std::move(o));
        EXPECT_TRUE(waitFor([&] { return model->started(); }));
        return model;
    }

    // Runs one of the model's asynchronous operations to its end.
    template <class Operation> void await(Operation operation) {
        bool finished = false;
        operation([&] { finished = true; });
        EXPECT_TRUE(waitFor([&] { return finished; }));
    }

    // A session that asks for permission now: prompt, then the request.
    void spoolWaiting(const std::string& sessionID, Date at, std::string cwd = "/work/shop",
                      std::optional<std::string> tool = "Bash") {
        AgentEvent prompt = hookEvent(sessionID, EventCategory::promptSubmitted, at - std::chrono::seconds(1));
        prompt.cwd = cwd;
        spool(prompt);
        AgentEvent ask = hookEvent(sessionID, EventCategory::attentionRequested, at, AttentionKind::permission);
        ask.cwd = cwd;
        ask.detail.toolName = std::move(tool);
        spool(ask);
    }

    // One pass, and the delivery of the notification records it queued.
    void ingest(AppModel& model) {
        await([&](std::function<void()> done) { model.ingestNow("test", std::move(done)); });
        EXPECT_TRUE(waitFor([&] { return !model.notifications().isDelivering(); }));
    }
};

}  // namespace harkwell::testing

// Reminder passes on a clock the test moves: one session starts waiting at
// T and each row runs passes at minutes after T, with changes in between.
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "app/model/Notifications.h"
#include "app/model/NotificationTestSupport.h"
#include "app/model/Sessions.h"
#include "app/model/Settings.h"

namespace harkwell {
namespace {

using namespace std::chrono_literals;
using testing::FakeNotificationServer;
using testing::NotificationFixture;
using testing::waitFor;

// This is the session "waiting" under its storage ID, the key that reminderProgress uses.
const std::string waitingID = "claudeCode|waiting";

class AppModelRemindersTest : public ::testing::Test, protected NotificationFixture {
protected:
    // T. The quiet-hours case below puts it at 14:03 UTC.
    Date waitingSince = testing::fixedNoon();

    // A model with one session that has waited for permission since T.
    std::unique_ptr<AppModel> modelWithWaitingSession(std::function<void(FakeNotificationServer&)> configure = {}) {
        auto model = makeModel(true, {"harkwell"}, std::move(configure));
        // The clock is set before spooling so the session's statusSince is exactly T.
        clock->set(waitingSince);
        spoolWaiting("waiting", waitingSince);
        ingest(*model);
        EXPECT_EQ(model->sessions().stored().size(), 1u);
        EXPECT_EQ(model->sessions().stored()[0].statusSince, waitingSince);
        // Clearing the requests means passAt counts reminders only.
        server->requests.clear();  // the attention notification itself
        return model;
    }

    // One pass of the periodic loop at `minutes` after T; returns the
    // reminders it delivered.
    size_t passAt(AppModel& model, double minutes) {
        const size_t before = server->requests.size();
        // Minutes may be fractional: 0.5 becomes 30 seconds.
        clock->set(addSeconds(waitingSince, minutes * 60));
        // sendDueReminders reads the model's now, so the moved clock is copied into it before the
        // pass.
        model.setNow(clock->now());
        await([&](std::function<void()> done) { model.notifications().sendDueReminders(std::move(done)); });
        return server->requests.size() - before;
    }

    // -1 tells "no entry" apart from an entry with zero sent.
    int64_t sent(const AppModel& model) const {
        auto it = model.notifications().reminderProgress().find(waitingID);
        return it == model.notifications().reminderProgress().end() ? -1 : it->second.sent;
    }
};

TEST_F(AppModelRemindersTest, PassesOverAWaitingPeriod) {
    using Change = std::function<void(AppModel&, FakeNotificationServer&)>;
    struct Pass {
        double minutes;
        Change before;   // applied just before the pass
        size_t delivered;
        int64_t sent;    // -1: no entry
    };
    // The helper copies the preferences, flips paused and writes them back through the setter.
    const auto pause = [](bool paused) {
        return [paused](AppModel& m, FakeNotificationServer&) {
            NotificationPreferences p = m.settings().preferences();
            p.paused = paused;
            m.settings().setPreferences(p);
        };
    };
    const auto quietHours = [](bool on) {
        return [on](AppModel& m, FakeNotificationServer&) {
            NotificationPreferences p = m.settings().preferences();
            // Minutes since midnight: 13:00 to 15:00, which spans T.
            p.quietHours = QuietHours(on, 13 * 60, 15 * 60);  // T is 14:03 UTC
            m.settings().setPreferences(p);
        };
    };
    const auto interval = [](int64_t minutes) {
        return [minutes](AppModel& m, FakeNotificationServer&) { m.settings().setReminderMinutes(minutes); };
    };
    // The helper waits until authorization follows the server, because a reminder is delivered
    // only while delivery is allowed.
    const auto serverPresent = [](bool present) {
        return [present](AppModel& m, FakeNotificationServer& s) {
            s.replace(present ? ServerPresence::running : ServerPresence::absent);
            EXPECT_TRUE(waitFor([&] { return allowsDelivery(m.notifications().authorization()) == present; }));
        };
    };
    const auto refuse = [](bool refused) {
        return [refused](AppModel&, FakeNotificationServer& s) {
            // refused is not noReply, so it does not mark the pass as unresponsive.
            if (refused) s.notifyError = NotificationServerError{NotificationServerError::Kind::refused, "org.example.Full", "full"};
            else s.notifyError.reset();
        };
    };
    struct Case {
        std::string name;
        std::vector<Pass> passes;
    };
    // With the default 10-minute interval, first seen at 25 minutes earns two reminders as already
    // sent, so only the third is due at 30. At 35, three are earned and the cap is reached. After
    // a pause, the missed reminders come one per pass, never as a burst. With the interval cut to
    // 5 at 12 minutes, 12 ≥ 2·5 makes the second due. Reminders off drops the entry; at 20 minutes
    // it comes back counting two as earned.
    const Case cases[] = {
        {"every interval, three at most",
         {{5, {}, 0, 0}, {10, {}, 1, 1}, {10.5, {}, 0, 1}, {20, {}, 1, 2}, {30, {}, 1, 3}, {40, {}, 0, 3}, {90, {}, 0, 3}}},
        {"first seen after 25 minutes sends exactly one", {{25, {}, 0, 2}, {29.5, {}, 0, 2}, {30, {}, 1, 3}, {40, {}, 0, 3}}},
        {"first seen after 35 minutes sends none", {{35, {}, 0, 3}, {60, {}, 0, 3}}},
        // The passes below begin at 0.5 minutes, as the 30-second loop would.
        {"paused holds the count, then one per pass",
         {{0.5, {}, 0, 0}, {10, pause(true), 0, 0}, {20, {}, 0, 0}, {21, pause(false), 1, 1}, {21.5, {}, 1, 2}, {22, {}, 0, 2}}},
        {"quiet hours hold the count", {{0.5, {}, 0, 0}, {10, quietHours(true), 0, 0}, {10.5, quietHours(false), 1, 1}}},
        {"interval shortened keeps the count", {{0.5, {}, 0, 0}, {10, {}, 1, 1}, {12, interval(5), 1, 2}, {12.5, {}, 0, 2}, {15, {}, 1, 3}}},
        {"reminders off drops every entry", {{0.5, {}, 0, 0}, {10, {}, 1, 1}, {11, interval(0), 0, -1}, {20, interval(10), 0, 2}}},
        {"no server still counts, nothing saved up",
         {{0.5, {}, 0, 0}, {10, serverPresent(false), 0, 1}, {15, serverPresent(true), 0, 1}, {20, {}, 1, 2}}},
        {"a failed delivery counts as sent", {{0.5, {}, 0, 0}, {10, refuse(true), 1, 1}, {10.5, refuse(false), 0, 1}, {20, {}, 1, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty settings file, log and home, so earlier cases leave
        // nothing behind.
        QFile::remove(settingsFile);
        QFile::remove(QString::fromStdString(paths.appLogFile()));
        QDir(QString::fromStdString(paths.home)).removeRecursively();
        auto model = modelWithWaitingSession();
        for (const Pass& p : c.passes) {
            SCOPED_TRACE(p.minutes);
            if (p.before) p.before(*model, *server);
            EXPECT_EQ(passAt(*model, p.minutes), p.delivered);
            EXPECT_EQ(sent(*model), p.sent);
        }
    }
}

TEST_F(AppModelRemindersTest, ReminderTextsAndLogLines) {
    auto model = modelWithWaitingSession();
    ASSERT_EQ(passAt(*model, 0.5), 0u);
    // At 10.7 minutes the body shows whole minutes: "10 min".
    ASSERT_EQ(passAt(*model, 10.7), 1u);
    const NotificationRequest& r = server->requests.back();
    EXPECT_EQ(r.summary, "Claude Code is still waiting for permission");
    EXPECT_EQ(r.body, "shop \u2014 waiting for 10 min.");
    EXPECT_EQ(logCount("app: notification delivered kind=reminder session=" + waitingID), 1);
    const auto resultBefore = model->notifications().lastResult();

    // With noReply the server is still asked, so one request counts, and the failure is logged
    // with the error's name and text.
    server->notifyError = NotificationServerError{NotificationServerError::Kind::noReply,
                                                  "org.freedesktop.DBus.Error.NoReply", "Did not receive a reply."};
    ASSERT_EQ(passAt(*model, 20), 1u);
    EXPECT_EQ(logCount("app: reminder delivery failed session=" + waitingID +
                       " error=org.freedesktop.DBus.Error.NoReply: Did not receive a reply."),
              1);
    EXPECT_EQ(model->notifications().lastResult(), resultBefore) << "reminders leave the result text alone";

    // Without permission: nothing shown and nothing logged.
    server->notifyError.reset();
    // Once authorization is denied, delivery returns without logging, yet the pass still counts
    // the third reminder as sent.
    server->replace(ServerPresence::absent);
    ASSERT_TRUE(waitFor([&] { return model->notifications().authorization() == NotificationAuthorization::denied; }));
    const size_t lines = logLines().size();
    EXPECT_EQ(passAt(*model, 30), 0u);
    EXPECT_EQ(sent(*model), 3);
    EXPECT_EQ(logLines().size(), lines);
}

TEST_F(AppModelRemindersTest, SessionsThatStopWaitingLoseTheirEntryAndStartAfresh) {
    auto model = modelWithWaitingSession();
    ASSERT_EQ(passAt(*model, 0.5), 0u);
    ASSERT_EQ(passAt(*model, 10), 1u);
    // The user answers: the session works again; later it waits anew.
    AgentEvent prompt = testing::hookEvent("waiting", EventCategory::promptSubmitted, addSeconds(waitingSince, 11 * 60));
    spool(prompt);
    clock->set(prompt.observedAt);
    ingest(*model);
    EXPECT_EQ(passAt(*model, 12), 0u);
    EXPECT_TRUE(model->notifications().reminderProgress().empty());

    // The new wait has a different statusSince, so the entry starts afresh at {13 min, 0}. At 14
    // minutes, one minute of a 10-minute interval earns nothing.
    const Date again = addSeconds(waitingSince, 13 * 60);
    AgentEvent ask = testing::hookEvent("waiting", EventCategory::attentionRequested, again, AttentionKind::input);
    spool(ask);
    clock->set(again);
    ingest(*model);
    EXPECT_EQ(passAt(*model, 14), 0u);
    EXPECT_EQ(model->notifications().reminderProgress().at(waitingID), (ReminderProgress{again, 0}));
    // The reminder is due at 13 + 10 = 23 minutes.
    EXPECT_EQ(passAt(*model, 23), 1u) << "one full interval after the new wait began";
    EXPECT_EQ(server->requests.back().summary, "Claude Code is still waiting for your input");
}

// One reminder that gets no answer in time is the last one a pass asks for;
// the others of that pass fail at once, and the next pass asks again.
TEST_F(AppModelRemindersTest, AfterATimeOutTheRestOfThePassFailsWithoutAsking) {
    auto model = makeModel();
    clock->set(waitingSince);
    const std::vector<std::string> ids{"wait-a", "wait-b", "wait-c"};
    for (const std::string& id : ids) spoolWaiting(id, waitingSince);
    ingest(*model);
    ASSERT_EQ(model->sessions().stored().size(), ids.size());
    server->requests.clear();
    server->notifyError = NotificationServerError{NotificationServerError::Kind::noReply,
                                                  "org.freedesktop.DBus.Error.NoReply", "Did not receive a reply."};

    EXPECT_EQ(passAt(*model, 0.5), 0u);
    // All three sessions are due at 10 minutes. The first asks the server and times out. The other
    // two fail at once with the "not sent" text, yet each one counts as sent.
    EXPECT_EQ(passAt(*model, 10), 1u) << "only the first due reminder asks the server";
    EXPECT_EQ(logCount("app: reminder delivery failed session="), 3);
    EXPECT_EQ(logCount("app: notification delivered kind=reminder"), 0);
    int notSent = 0;
    for (const auto& line : logLines())
        notSent += line.ends_with("(not sent: an earlier notification got no answer in time)") ? 1 : 0;
    EXPECT_EQ(notSent, 2);
    for (const std::string& id : ids) EXPECT_EQ(model->notifications().reminderProgress().at("claudeCode|" + id).sent, 1) << id;

    // Unresponsiveness lasts only for its own pass, so the pass at 20 minutes asks again.
    EXPECT_EQ(passAt(*model, 20), 1u) << "the next pass asks again";
}

TEST_F(AppModelRemindersTest, ThePeriodicLoopSendsThem) {
    clock->set(waitingSince);
    spoolWaiting("waiting", waitingSince);
    AppModelOptions o = options();
    o.clock = clock;
    o.calendar = std::make_shared<FixedOffsetCalendar>();
    o.tickInterval = 100ms;
    auto fake = std::make_unique<FakeNotificationServer>();
    FakeNotificationServer* loopServer = fake.get();
    o.notifier = std::make_unique<NotificationService>(std::move(fake));
    AppModel model(std::move(o));
    // The first request is the attention notification that ingestion sends, not a reminder.
    ASSERT_TRUE(waitFor([&] { return model.started() && loopServer->requests.size() == 1; }));
    // The first pass counts the wait from its start.
    ASSERT_TRUE(waitFor([&] { return model.notifications().reminderProgress().count(waitingID) == 1; }));
    // Only the clock moves. The 100 ms loop copies it into the model's now and sends the reminder.
    clock->set(addSeconds(waitingSince, 10 * 60));
    ASSERT_TRUE(waitFor([&] { return loopServer->requests.size() == 2; }));
    EXPECT_EQ(loopServer->requests.back().summary, "Claude Code is still waiting for permission");
    EXPECT_EQ(model.now(), clock->now());
    // Two more ticks, each a second later: the first one's reminder pass is
    // over when the second one sets the clock.
    QSignalSpy ticks(&model, &AppModel::nowChanged);
    // Each tick moves the clock one second. Since sent is 1 and the next reminder is due at 20
    // minutes, neither tick delivers anything.
    for (int tick = 1; tick <= 2; ++tick) {
        clock->set(clock->now() + 1s);
        ASSERT_TRUE(waitFor([&] { return ticks.count() == tick; }));
    }
    EXPECT_EQ(loopServer->requests.size(), 2u) << "one reminder per interval, not per pass";
}

}  // namespace
}  // namespace harkwell

/*
 * Tests NotificationService against a fake server whose answers arrive from the event loop. The
 * cases cover request fields and sound hints, body escaping by capability, one capability query
 * per server, error sentences, click routing, forgetting ids after a server change, and
 * authorization derived from server presence. A last test checks the labels of
 * NotificationAuthorization and whether each value allows delivery. In each fixture test the
 * service owns the fake, and the test keeps a raw pointer to it for inspection.
 */
#include "app/model/NotificationService.h"

#include <gtest/gtest.h>

#include "app/model/AppTestSupport.h"
#include "app/platform/FakeNotificationServer.h"

namespace harkwell {
namespace {

using testing::FakeNotificationServer;
using testing::waitFor;
using Kind = NotificationServerError::Kind;

// Each call draws a fresh random event id and builds the dedupe key from the session id plus
// "|completion".
NotificationContent content(std::string sessionID, std::string body = "shop \u2014 turn completed.",
                            bool playSound = true) {
    NotificationContent c;
    c.kind = NotificationKind::completion;
    c.title = "Claude Code finished";
    c.body = std::move(body);
    c.sessionStorageID = std::move(sessionID);
    c.eventID = Uuid::random();
    c.dedupeKey = c.sessionStorageID + "|completion";
    c.playSound = playSound;
    return c;
}

struct ServiceFixture : ::testing::Test {
    // Declared before service, so it is initialised first and can be handed over; afterwards the
    // service owns it and the pointer is used only to inspect.
    FakeNotificationServer* server = new FakeNotificationServer;
    NotificationService service{std::unique_ptr<NotificationServer>(server)};
    std::vector<std::string> opened;
    int serverChanges = 0;

    ServiceFixture() {
        service.setOnOpenSession([this](const std::string& id) { opened.push_back(id); });
        service.setOnServerChanged([this] { ++serverChanges; });
    }

    // Runs one delivery to its end and returns its error, or nullopt on success.
    std::optional<NotificationError> deliver(const NotificationContent& c) {
        bool finished = false;
        std::optional<NotificationError> result;
        service.deliver(c, [&](std::optional<NotificationError> error) {
            result = std::move(error);
            finished = true;
        });
        // Checked before waiting, so a callback fired inside the call would fail here.
        EXPECT_FALSE(finished) << "answers come from the event loop, never from inside the call";
        EXPECT_TRUE(waitFor([&] { return finished; }));
        return result;
    }
};

using NotificationServiceTest = ServiceFixture;

TEST_F(NotificationServiceTest, RequestCarriesAppNameDesktopEntryAndSoundHints) {
    // ASSERT_FALSE on the optional means no error came back.
    ASSERT_FALSE(deliver(content("claudeCode|a", "body", true)));
    ASSERT_FALSE(deliver(content("claudeCode|b", "body", false)));
    ASSERT_EQ(server->requests.size(), 2u);
    const NotificationRequest& loud = server->requests[0];
    EXPECT_EQ(loud.appName, "Harkwell");
    EXPECT_EQ(loud.desktopEntry, "com.harkwell.Harkwell");
    EXPECT_EQ(loud.summary, "Claude Code finished");
    EXPECT_EQ(loud.soundName, std::optional<std::string>("message-new-instant"));
    EXPECT_EQ(server->requests[1].soundName, std::nullopt) << "no sound name means suppress-sound";
}

TEST_F(NotificationServiceTest, BodyIsEscapedOnlyForServersThatRenderMarkup) {
    struct Case {
        std::vector<std::string> capabilities;
        std::string body;
        std::string sent;
    };
    const std::string hostile = "<i>a&b</i> \u2014 waiting for approval to use <img src=\"/etc/passwd\">.";
    // Escaping happens only when "body-markup" is listed. An empty list behaves like a server
    // without markup, already-escaped text is escaped again, and text without '&', '<' or '>' is
    // unchanged.
    const Case cases[] = {
        {{"actions", "body", "body-markup"}, hostile,
         "&lt;i&gt;a&amp;b&lt;/i&gt; \u2014 waiting for approval to use &lt;img src=\"/etc/passwd\"&gt;."},
        {{"actions", "body"}, hostile, hostile},
        {{}, hostile, hostile},
        {{"body-markup"}, "&amp; already", "&amp;amp; already"},
        {{"body-markup"}, "plain \u2014 text.", "plain \u2014 text."},
    };
    for (const Case& c : cases) {
        // A new fake and service per case, so each case starts with no cached capabilities.
        auto* fake = new FakeNotificationServer;
        fake->capabilityList = c.capabilities;
        NotificationService own{std::unique_ptr<NotificationServer>(fake)};
        NotificationContent n = content("claudeCode|m", c.body);
        // Markup in the title must reach the summary unchanged, whatever the capabilities.
        n.title = "<b>title</b>";
        bool finished = false;
        own.deliver(n, [&](std::optional<NotificationError>) { finished = true; });
        ASSERT_TRUE(waitFor([&] { return finished; }));
        ASSERT_EQ(fake->requests.size(), 1u);
        EXPECT_EQ(fake->requests[0].body, c.sent) << c.body;
        EXPECT_EQ(fake->requests[0].summary, "<b>title</b>") << "summaries are never markup";
    }
}

// The first delivery queries capabilities and the second uses the cache, giving 1. replace then
// resets the cache, so the third delivery queries again, giving 2, and the new "body-markup" list
// turns "a&b" into "a&amp;b".
TEST_F(NotificationServiceTest, CapabilitiesAreAskedOncePerServer) {
    ASSERT_FALSE(deliver(content("claudeCode|a")));
    ASSERT_FALSE(deliver(content("claudeCode|b")));
    EXPECT_EQ(server->capabilityQueries, 1);
    server->capabilityList = {"body-markup"};
    server->replace(ServerPresence::running);
    ASSERT_FALSE(deliver(content("claudeCode|c", "a&b")));
    EXPECT_EQ(server->capabilityQueries, 2);
    EXPECT_EQ(server->requests.back().body, "a&amp;b") << "the new server's capabilities apply";
}

TEST_F(NotificationServiceTest, ServerErrorsBecomeSentencesAndLogText) {
    struct Case {
        NotificationServerError error;
        std::string description;
        std::string detail;
    };
    // One case per kind, plus a refused error with an empty message, which yields a closing period
    // and the bare name as detail.
    const Case cases[] = {
        {{Kind::noServer, "org.freedesktop.DBus.Error.ServiceUnknown", "The name is not activatable"},
         "No notification service is running.",
         "org.freedesktop.DBus.Error.ServiceUnknown: The name is not activatable"},
        {{Kind::noReply, "org.freedesktop.DBus.Error.NoReply", "Did not receive a reply."},
         "The notification service did not answer in time.",
         "org.freedesktop.DBus.Error.NoReply: Did not receive a reply."},
        {{Kind::disconnected, "org.freedesktop.DBus.Error.Disconnected", "Not connected to D-Bus server"},
         "The desktop's session bus is not available.",
         "org.freedesktop.DBus.Error.Disconnected: Not connected to D-Bus server"},
        {{Kind::refused, "org.example.Error.Full", "too many notifications"},
         "The notification service reported an error: too many notifications",
         "org.example.Error.Full: too many notifications"},
        {{Kind::refused, "org.example.Error.Full", ""}, "The notification service reported an error.",
         "org.example.Error.Full"},
    };
    for (const Case& c : cases) {
        // Only notify fails; capabilities come back successfully and are queried once for the
        // whole loop.
        server->notifyError = c.error;
        auto error = deliver(content("claudeCode|e"));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->description, c.description);
        EXPECT_EQ(error->detail, c.detail);
    }
    // Failed sends never reach shown_.
    EXPECT_EQ(service.deliveredNotificationCount(), 0);
}

TEST_F(NotificationServiceTest, ServerThatCannotListCapabilitiesFailsWithoutNotify) {
    // Capability queries fail while notify would succeed, so any request sent would prove the
    // failure was ignored.
    server->capabilitiesError = NotificationServerError{Kind::noReply, "org.freedesktop.DBus.Error.NoReply", "late"};
    auto error = deliver(content("claudeCode|a"));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->description, "The notification service did not answer in time.");
    EXPECT_TRUE(server->requests.empty());
    // Asked again next time: a failure is not remembered as "no markup".
    server->capabilitiesError.reset();
    EXPECT_FALSE(deliver(content("claudeCode|b")));
    // The earlier failure was not cached, so a second query happened.
    EXPECT_EQ(server->capabilityQueries, 2);
}

TEST_F(NotificationServiceTest, ClicksMapIdsBackToTheirSessions) {
    ASSERT_FALSE(deliver(content("claudeCode|one")));
    ASSERT_FALSE(deliver(content("codexCLI|two")));
    // The fake hands out ids from 1 in order.
    ASSERT_EQ(server->ids, (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(service.deliveredNotificationCount(), 2);

    server->click(2);
    // Any action other than "default" is ignored, even for our own id.
    server->click(1, "Open");  // not the body click
    server->click(99);         // not one of ours
    EXPECT_EQ(opened, (std::vector<std::string>{"codexCLI|two"}));

    // The close callback erases id 2 from shown_.
    server->close(2);
    EXPECT_EQ(service.deliveredNotificationCount(), 1);
    server->click(2);
    EXPECT_EQ(opened.size(), 1u) << "a closed notification's id may be reused by the server";
    server->click(1);
    EXPECT_EQ(opened.back(), "claudeCode|one");
}

TEST_F(NotificationServiceTest, ANewServerForgetsTheOldIdsAndLateAnswers) {
    ASSERT_FALSE(deliver(content("claudeCode|one")));
    // The fake keeps answers back until release, so the second notify stays in flight.
    server->holdAnswers = true;
    bool finished = false;
    service.deliver(content("claudeCode|late"), [&](std::optional<NotificationError> error) {
        EXPECT_FALSE(error);
        finished = true;
    });
    // Waiting until the second request has reached the server, so the change happens while its
    // answer is pending.
    ASSERT_TRUE(waitFor([&] { return server->requests.size() == 2; }));
    // The change bumps the generation, clears the ids and fires onServerChanged once.
    server->replace(ServerPresence::running);
    EXPECT_EQ(serverChanges, 1);
    EXPECT_EQ(service.deliveredNotificationCount(), 0);
    server->release();  // the old server's answer arrives after it left
    // The late answer still completes the delivery with success, but its generation is stale, so
    // no id is recorded.
    ASSERT_TRUE(finished);
    EXPECT_EQ(service.deliveredNotificationCount(), 0);
    server->click(1);
    EXPECT_TRUE(opened.empty()) << "id 1 of the new server is not the old server's notification";
}

TEST_F(NotificationServiceTest, AuthorizationFollowsThePresenceOfAServer) {
    struct Case {
        ServerPresence presence;
        std::optional<NotificationServerError> error;
        NotificationAuthorization authorization;
        bool granted;
        bool requestFailed;
    };
    const NotificationServerError busDown{Kind::disconnected, "org.freedesktop.DBus.Error.Disconnected", "gone"};
    // The last case pairs a running presence with a bus error and expects denied authorization and
    // a failed request.
    const Case cases[] = {
        {ServerPresence::running, std::nullopt, NotificationAuthorization::authorized, true, false},
        {ServerPresence::activatable, std::nullopt, NotificationAuthorization::authorized, true, false},
        {ServerPresence::absent, std::nullopt, NotificationAuthorization::denied, false, false},
        {ServerPresence::running, busDown, NotificationAuthorization::denied, false, true},
    };
    for (const Case& c : cases) {
        // The same service is reused, with the presence answer reset before each case.
        server->presenceValue = c.presence;
        server->presenceError = c.error;
        std::optional<NotificationAuthorization> authorization;
        service.authorization([&](NotificationAuthorization value) { authorization = value; });
        ASSERT_TRUE(waitFor([&] { return authorization.has_value(); }));
        EXPECT_EQ(*authorization, c.authorization);

        std::optional<bool> granted;
        std::optional<NotificationError> failure;
        service.requestAuthorization([&](bool g, std::optional<NotificationError> e) {
            granted = g;
            failure = std::move(e);
        });
        ASSERT_TRUE(waitFor([&] { return granted.has_value(); }));
        EXPECT_EQ(*granted, c.granted);
        EXPECT_EQ(failure.has_value(), c.requestFailed);
    }
}

// Only authorized and provisional allow delivery.
TEST(NotificationAuthorizationTest, LabelsAndDelivery) {
    struct Case {
        NotificationAuthorization value;
        std::string label;
        bool allows;
    };
    const Case cases[] = {
        {NotificationAuthorization::unknown, "Checking\u2026", false},
        {NotificationAuthorization::notDetermined, "Not requested yet", false},
        {NotificationAuthorization::denied, "No notification service running", false},
        {NotificationAuthorization::authorized, "Allowed", true},
        {NotificationAuthorization::provisional, "Allowed quietly", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(label(c.value), c.label);
        EXPECT_EQ(allowsDelivery(c.value), c.allows) << c.label;
    }
}

}  // namespace
}  // namespace harkwell

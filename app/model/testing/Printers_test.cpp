// The model's values, and the notification requests of the platform under
// it, print field by field in every test that stands on app/model, their
// sessions as the stored JSON, instead of as bytes.

#include <gtest/gtest.h>

#include <string>

#include "app/model/ListModels.h"
#include "app/platform/NotificationServer.h"
#include "core/capture/EventCoding.h"

namespace harkwell {
namespace {

using ::testing::PrintToString;

TEST(ModelPrinters, ValuesPrintFieldByField) {
    AgentEvent event;
    event.eventType = "Stop";
    event.observedAt = *EventCoding::parseTimestamp("2026-01-02T03:04:05.678Z");
    const SessionSnapshot snapshot(SessionKey(Provider::codexCLI, "s1"), event);

    EXPECT_EQ(PrintToString(SessionRow{snapshot, SessionStatus::completed, "Finished."}),
              "SessionRow{session: " + EventCoding::encodeSnapshotText(snapshot) +
                  ", shownStatus: completed, explanation: \"Finished.\"}");
    EXPECT_EQ(PrintToString(NotificationRequest{"Harkwell", "Needs you", "a &amp; b", "com.harkwell.Harkwell", {}}),
              "NotificationRequest{appName: \"Harkwell\", summary: \"Needs you\", body: \"a &amp; b\", "
              "desktopEntry: \"com.harkwell.Harkwell\", soundName: (nullopt)}");
}

}  // namespace
}  // namespace harkwell

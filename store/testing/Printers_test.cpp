// Store values print in their own forms in every test that stands on the store.

#include <gtest/gtest.h>

#include <string>

#include "core/capture/EventCoding.h"
#include "store/EventStore.h"
#include "store/SQLiteDatabase.h"

namespace harkwell {
namespace {

using ::testing::PrintToString;

// Checks the exact printed forms, so a change to either printer or to the record format must
// update these strings.
TEST(StorePrinters, StoredEventsAndDatabaseValuesPrintAsTheyRead) {
    AgentEvent event;
    event.eventType = "Stop";
    // Event fields other than the type stay default. The expected event text comes from the same
    // encoder rather than being written out.
    const StoredEvent stored(7, event, EventEffect::applied, SessionStatus::completed,
                             *EventCoding::parseTimestamp("2026-01-02T03:04:05.678Z"));
    EXPECT_EQ(PrintToString(stored), "StoredEvent{seq: 7, event: " + EventCoding::dump(EventCoding::encode(event)) +
                                         ", effect: applied, statusAfter: (completed), "
                                         "ingestedAt: 2026-01-02T03:04:05.678Z}");
    using Value = SQLiteDatabase::Value;
    // Covers one value of each kind. The text holds a quote to show that strings print escaped.
    EXPECT_EQ(PrintToString(SQLiteDatabase::Row{{Value::integer(1), Value::text("a\"b"), Value::null(), Value::real(1.5)}}),
              "{ 1, \"a\\\"b\", NULL, 1.5 }");
}

}  // namespace
}  // namespace harkwell

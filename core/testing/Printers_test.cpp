// A failed comparison must show the values: every test source gets the
// printers without including them, and each kind of value prints in its own
// form instead of as bytes.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/capture/AgentEvent.h"
#include "core/capture/EventCoding.h"
#include "core/capture/FileIO.h"
#include "core/integration/ConfigFileWriter.h"
#include "core/integration/HookConfigMerger.h"
#include "core/sessions/SessionSnapshot.h"

namespace harkwell {
namespace {

using ::testing::PrintToString;

// Each row's expected text is built with the same encoder that stores events and snapshots, so
// these rows still pass if the stored JSON form changes, as long as the printers keep using that
// encoder.
TEST(Printers, ValuesPrintInTheirOwnFormsNotAsBytes) {
    AgentEvent event;
    event.eventType = "Stop";
    // The optional from parseTimestamp is dereferenced without a check, so this text must stay one
    // that parseTimestamp accepts.
    event.observedAt = *EventCoding::parseTimestamp("2026-01-02T03:04:05.678Z");
    const SessionSnapshot snapshot(SessionKey(Provider::codexCLI, "s1"), event);

    // `what` names the row in the failure message; `printed` is produced when the table is built,
    // before any comparison runs.
    struct Row {
        const char* what;
        std::string printed;
        std::string expected;
    };
    // The enum rows use the two PrintTo templates: rawValue text, or printEnumCase with the
    // underlying value (notUTF8 is 1, giving "Kind(1)"). GoogleTest itself wraps the optional in
    // parentheses and the vector in "{ ... }", calling the element's PrintTo inside.
    const Row rows[] = {
        {"enum with a raw value", PrintToString(SessionStatus::needsAttention), "needsAttention"},
        {"nested enum", PrintToString(HookInstallState::Kind::needsRepair), "needsRepair"},
        {"optional enum", PrintToString(std::optional<Provider>(Provider::codexCLI)), "(codexCLI)"},
        {"enum without a raw value", PrintToString(ConfigFileError::Kind::notUTF8), "harkwell::ConfigFileError::Kind(1)"},
        {"file type", PrintToString(FileType::namedPipe), "a named pipe"},
        {"event", PrintToString(event), EventCoding::dump(EventCoding::encode(event))},
        {"events", PrintToString(std::vector<AgentEvent>{event}), "{ " + EventCoding::dump(EventCoding::encode(event)) + " }"},
        {"snapshot", PrintToString(snapshot), EventCoding::encodeSnapshotText(snapshot)},
        {"error", PrintToString(ConfigFileError::notUTF8("/a")), "/a is not UTF-8 text. It was not modified."},
        {"record", PrintToString(HookInstallState::partial({"Stop"})), "partial{missingEvents: { \"Stop\" }, staleHandlers: 0}"},
    };
    // EXPECT_EQ rather than ASSERT_EQ, so one run reports every row that prints wrongly.
    for (const Row& row : rows) EXPECT_EQ(row.printed, row.expected) << row.what;
}

}  // namespace
}  // namespace harkwell

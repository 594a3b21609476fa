// The app's plain values print in their own forms in every test that stands
// on app/state: a set-up action or phase by its kind and what it carries,
// records field by field, instead of as bytes.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/state/ReminderProgress.h"
#include "app/state/ScreenGeometry.h"
#include "app/state/SetupReview.h"
#include "core/capture/EventCoding.h"

namespace harkwell {
namespace {

using ::testing::PrintToString;

TEST(StatePrinters, ValuesPrintInTheirOwnFormsNotAsBytes) {
    const Date date = *EventCoding::parseTimestamp("2026-01-02T03:04:05.678Z");
    const ConfigBackup backup{"/home/a/.claude/settings.json.bak", date};

    struct Row {
        const char* what;
        std::string printed;
        std::string expected;
    };
    const Row rows[] = {
        {"action without a backup", PrintToString(SetupAction::setUp()), "setUp{}"},
        {"restore", PrintToString(SetupAction::restore(backup)),
         "restore{backup: ConfigBackup{url: \"/home/a/.claude/settings.json.bak\", createdAt: 2026-01-02T03:04:05.678Z}}"},
        {"phase without fields", PrintToString(SetupPhase::loading()), "loading{}"},
        {"failed phase", PrintToString(SetupPhase::failed("The file changed.")), "failed{message: \"The file changed.\"}"},
        {"done phase", PrintToString(SetupPhase::done({"/b", true, false})),
         "done{outcome: SetupOutcome{backupPath: (\"/b\"), wroteConfig: true, copiedHelper: false}}"},
        {"optional phase", PrintToString(std::optional<SetupPhase>(SetupPhase::ready())), "(ready{})"},
        {"test result", PrintToString(TestEventResult{false, "No event arrived."}),
         "TestEventResult{succeeded: false, message: \"No event arrived.\"}"},
        {"screen rectangle", PrintToString(IslandRect{0, 24, 1280, 776.5}),
         "IslandRect{x: 0, y: 24, width: 1280, height: 776.5}"},
        {"reminders", PrintToString(std::vector<ReminderProgress>{{date, 2}}),
         "{ ReminderProgress{since: 2026-01-02T03:04:05.678Z, sent: 2} }"},
    };
    for (const Row& row : rows) EXPECT_EQ(row.printed, row.expected) << row.what;
}

}  // namespace
}  // namespace harkwell

// The screens' rule values print field by field in every test that stands on
// app/views, nested values and lists of them included, instead of as bytes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/views/IntegrationViews.h"
#include "app/views/IslandRules.h"
#include "app/views/SetupReviewViews.h"
#include "app/views/WelcomeViews.h"

namespace harkwell {
namespace {

using ::testing::PrintToString;

// Compares PrintToString of sample values with exact text, covering a plain struct, a nested list,
// an enum with no raw value, an optional, an optional enum and a vector of sizes.
TEST(ViewsPrinters, ValuesPrintFieldByField) {
    struct Row {
        const char* what;
        std::string printed;
        std::string expected;
    };
    // Aggregate order is title, role, enabled, isDefault, isCancel, destructive, the same order
    // the printer writes.
    const SheetButton cancel{"Cancel", "cancel", true, false, true, false};
    // The footer's expected text embeds cancel's own printed form, so nesting is checked without
    // spelling that record out twice.
    const Row rows[] = {
        {"button", PrintToString(cancel),
         "SheetButton{title: \"Cancel\", role: \"cancel\", enabled: true, isDefault: false, isCancel: true, "
         "destructive: false}"},
        {"footer", PrintToString(SheetFooter{std::nullopt, {cancel}}),
         "SheetFooter{leading: (nullopt), trailing: { " + PrintToString(cancel) + " }}"},
        {"nested enum without a raw value", PrintToString(HealthNote{HealthNote::Kind::silent, "Silent", "", {"a"}}),
         "HealthNote{kind: harkwell::HealthNote::Kind(2), title: \"Silent\", lead: \"\", tips: { \"a\" }}"},
        {"row with an optional and a raw value", PrintToString(NotificationRow{StepStatus::done, "Allowed", std::nullopt, ""}),
         "NotificationRow{status: done, detail: \"Allowed\", button: (nullopt), buttonAction: \"\"}"},
        {"optional enum", PrintToString(NextStep{Provider::codexCLI}), "NextStep{provider: (codexCLI)}"},
        {"sizes", PrintToString(std::vector<IslandSize>{{200, 32}}), "{ IslandSize{width: 200, height: 32} }"},
    };
    // `what` names the failing row in the message.
    for (const Row& row : rows) EXPECT_EQ(row.printed, row.expected) << row.what;
}

}  // namespace
}  // namespace harkwell

/*
 * Table-driven checks of setupNeed over hook-state and hook-program pairings, of hasWork over copy
 * and text-change combinations, of SetupAction equality and helpers, and of the fixed diagnostics
 * labels. Each table runs through one loop that builds its input fresh for every row, so rows
 * cannot leak state into one another.
 */
#include "app/state/SetupReview.h"

#include <gtest/gtest.h>

namespace harkwell {
namespace {

TEST(SetupNeed, FollowsTheHookStateAndTheHookProgram) {
    using S = HookInstallState;
    struct Case {
        // An empty optional leaves the map without any entry, which exercises the unknown branch.
        std::optional<HookInstallState> state;  // nothing: no entry for the agent
        std::optional<HelperStatus> helper;
        SetupNeed need;
    };
    const Case cases[] = {
        {std::nullopt, HelperStatus::current, SetupNeed::unknown},
        {S::notConfigured(), std::nullopt, SetupNeed::needsSetUp},
        {S::notConfigured(), HelperStatus::missing, SetupNeed::needsSetUp},
        {S::partial({"Stop"}), HelperStatus::current, SetupNeed::needsRepair},
        {S::needsRepair(2), std::nullopt, SetupNeed::needsRepair},
        {S::installed(), std::nullopt, SetupNeed::ready},  // the app carries no copy to compare with
        {S::installed(), HelperStatus::current, SetupNeed::ready},
        {S::installed(), HelperStatus::outdated, SetupNeed::needsRepair},
        {S::installed(), HelperStatus::missing, SetupNeed::needsRepair},
        {S::installed(), HelperStatus::notExecutable, SetupNeed::needsRepair},
    };
    for (const Case& c : cases) {
        std::map<Provider, HookInstallState> states;
        // Only one provider gets a state. The second expectation then shows that the other
        // provider stays unknown whatever the first one holds, so the lookup is by provider and
        // not by map contents.
        if (c.state) states[Provider::codexCLI] = *c.state;
        EXPECT_EQ(setupNeed(states, c.helper, Provider::codexCLI), c.need)
            << (c.state ? rawValue(c.state->kind) : "none") << " " << (c.helper ? rawValue(*c.helper) : "none");
        EXPECT_EQ(setupNeed(states, c.helper, Provider::claudeCode), SetupNeed::unknown);
    }
}

TEST(SetupReview, HasWorkWhenItCopiesOrChangesTheFile) {
    auto plan = [](std::optional<std::string> original, std::optional<std::string> proposed) {
        // Only the original and proposed texts vary; the path and the last field stay fixed, so
        // hasWork is judged on the texts and copiesHelper alone.
        return ConfigChangePlan{"/x/settings.json", std::move(original), std::move(proposed), ""};
    };
    struct Case {
        bool copies;
        std::optional<ConfigChangePlan> plan;
        bool hasWork;
    };
    const Case cases[] = {
        {true, std::nullopt, true},
        {true, plan("{}", "{}"), true},
        {false, std::nullopt, false},
        {false, plan("{}", "{}"), false},
        {false, plan(std::nullopt, std::nullopt), false},
        {false, plan(std::nullopt, "{}"), true},  // a file to be created
        {false, plan("{}", "{\"hooks\":{}}"), true},
    };
    for (const Case& c : cases) {
        SetupReview review;
        review.copiesHelper = c.copies;
        review.plan = c.plan;
        EXPECT_EQ(review.hasWork(), c.hasWork);
    }
}

TEST(SetupAction, RestoresAreEqualWhenTheirBackupsAre) {
    // The two backups differ only in path, so the inequality below comes from the defaulted
    // operator== comparing the backup field.
    const ConfigBackup a{"/b/settings.json.20260102T030405Z.01.bak", {}};
    const ConfigBackup b{"/b/settings.json.20260102T030405Z.02.bak", {}};
    EXPECT_EQ(SetupAction::restore(a), SetupAction::restore(a));
    EXPECT_NE(SetupAction::restore(a), SetupAction::restore(b));
    EXPECT_NE(SetupAction::setUp(), SetupAction::repair());
    EXPECT_TRUE(SetupAction::repair().installs());
    EXPECT_FALSE(SetupAction::restore(a).installs());
    EXPECT_EQ(logWord(SetupAction::Kind::setUp), "set-up");
    // Parses the raw name back to its kind, the reverse of rawValue.
    EXPECT_EQ(enumFromRaw<SetupAction::Kind>("uninstall"), SetupAction::Kind::uninstall);
}

TEST(SetupReview, DiagnosticsLabelsCarryNoDetail) {
    EXPECT_EQ(diagnosticsLabel(HookInstallState::installed()), "Ready");
    // Two missing hooks still give only the bare label.
    EXPECT_EQ(diagnosticsLabel(HookInstallState::partial({"Stop", "SessionEnd"})), "Partially configured");
    EXPECT_EQ(diagnosticsLabel(HookInstallState::needsRepair(3)), "Needs repair");
    EXPECT_EQ(diagnosticsLabel(HookInstallState::notConfigured()), "Not configured");
}

}  // namespace
}  // namespace harkwell

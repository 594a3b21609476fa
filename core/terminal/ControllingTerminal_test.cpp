/*
 * Checks the terminal walk against a fake process table that records which processes were queried,
 * so each test pins both the answer and how far the walk went.
 */
#include "core/terminal/ControllingTerminal.h"

#include <gtest/gtest.h>

#include "core/terminal/FakeProcessTable.h"

namespace harkwell {
namespace {

using testing::FakeProcessTable;

// A terminal app 500 (parent 1) whose tab runs login 600, shell 601, agent
// 700 and the hook program 800.
FakeProcessTable workedExample() {
    // Every process of the tab shares one terminal, while the app itself has none.
    FakeProcessTable t;
    t.add(500, 1, std::nullopt, "Terminal");
    t.add(600, 500, "ttys003", "login");
    t.add(601, 600, "ttys003", "zsh");
    t.add(700, 601, "ttys003", "node");
    t.add(800, 700, "ttys003", "harkwell-hook");
    return t;
}

TEST(ControllingTerminal, OwnTerminalDecidesAtOnce) {
    auto t = workedExample();
    EXPECT_EQ(ControllingTerminal::deviceName(t, 800, 6), "ttys003");
    // Only the hook process itself is queried, because its own terminal is named.
    EXPECT_EQ(t.queried, (std::vector<int32_t>{800}));
}

TEST(ControllingTerminal, NearestAncestorWithTerminalDecides) {
    FakeProcessTable t;
    t.add(10, 1, "pts/4");
    t.add(20, 10, "pts/9");
    t.add(30, 20, std::nullopt);
    t.add(40, 30, std::nullopt);
    EXPECT_EQ(ControllingTerminal::deviceName(t, 40, 6), "pts/9");
    // The walk stops at 20 and never reaches 10, whose terminal is farther away.
    EXPECT_EQ(t.queried, (std::vector<int32_t>{40, 30, 20}));
}

TEST(ControllingTerminal, FirstTerminalFoundDecidesEvenWhenItsNameIsInvalid) {
    FakeProcessTable t;
    t.add(10, 1, "ttys001");
    t.add(20, 10, "ttyUSB0");
    t.add(30, 20, std::nullopt);
    EXPECT_EQ(ControllingTerminal::deviceName(t, 30, 6), std::nullopt);
    // The terminal of 20 is found first and ends the walk with nothing, so the valid terminal of
    // 10 is never used.
    EXPECT_EQ(t.queried, (std::vector<int32_t>{30, 20}));
}

TEST(ControllingTerminal, TerminalWithoutNameDoesNotEndTheWalk) {
    FakeProcessTable t;
    t.add(10, 1, "ttys001");
    t.add(20, 10, std::nullopt);
    // The device exists but has no known name, so the walk passes on to the parent.
    t.table[20].terminalDevice = 77;  // a device number nobody can name
    EXPECT_EQ(ControllingTerminal::deviceName(t, 20, 6), "ttys001");
}

TEST(ControllingTerminal, WalkLooksAtTheProcessAndAtMostMaxAncestors) {
    // A chain 100 <- 101 <- ... <- 110 where only 103 has a terminal.
    FakeProcessTable t;
    for (int32_t pid = 100; pid <= 110; ++pid) {
        t.add(pid, pid == 100 ? 1 : pid - 1, pid == 103 ? std::optional<std::string>("tty5") : std::nullopt);
    }
    EXPECT_EQ(ControllingTerminal::deviceName(t, 109, 6), "tty5");  // 103 is the 6th ancestor
    t.queried.clear();
    // Queries 110 down to 104, the process and six ancestors, then stops before 103.
    EXPECT_EQ(ControllingTerminal::deviceName(t, 110, 6), std::nullopt);  // it would be the 7th
    EXPECT_EQ(t.queried.size(), 7u);
    t.queried.clear();
    EXPECT_EQ(ControllingTerminal::deviceName(t, 110, 0), std::nullopt);
    // With no ancestors allowed, only the process itself is looked at.
    EXPECT_EQ(t.queried, (std::vector<int32_t>{110}));
}

TEST(ControllingTerminal, NeverQueriesProcessZeroOrOne) {
    FakeProcessTable t;
    t.add(1, 0, "tty1", "init");
    t.add(50, 1, std::nullopt);
    t.add(60, 0, std::nullopt);
    EXPECT_EQ(ControllingTerminal::deviceName(t, 0, 6), std::nullopt);
    EXPECT_EQ(ControllingTerminal::deviceName(t, 1, 6), std::nullopt);
    EXPECT_EQ(t.processQueries, 0);
    EXPECT_EQ(ControllingTerminal::deviceName(t, 50, 6), std::nullopt);
    // The parent of 50 is 1 and that of 60 is 0, so each walk ends after one query without
    // reaching either.
    EXPECT_EQ(ControllingTerminal::deviceName(t, 60, 6), std::nullopt);
    EXPECT_EQ(t.queried, (std::vector<int32_t>{50, 60}));
}

TEST(ControllingTerminal, FailedQueryGivesNothing) {
    FakeProcessTable t;
    t.add(10, 1, "tty1");
    t.add(30, 20, std::nullopt);  // 20 has exited
    // Parent 20 is missing from the table, so the walk fails rather than skipping to 10; 99 is
    // unknown outright.
    EXPECT_EQ(ControllingTerminal::deviceName(t, 30, 6), std::nullopt);
    EXPECT_EQ(ControllingTerminal::deviceName(t, 99, 6), std::nullopt);
}

}  // namespace
}  // namespace harkwell

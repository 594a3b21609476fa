/*
 * Tests terminal host discovery against FakeProcessTable: name checks that happen before any
 * query, the choice of host from a process list, the walk up to six ancestors, partial chains when
 * a process is missing, and tmux recognition from the first chain entry.
 */
#include "core/terminal/TerminalHost.h"

#include <gtest/gtest.h>

#include "core/terminal/FakeProcessTable.h"

namespace harkwell {
namespace {

using testing::FakeProcessTable;
using Chain = std::vector<TerminalHost::Process>;

TEST(TerminalHost, ProcessesOnTerminalAskOnlyForValidNames) {
    FakeProcessTable t;
    t.add(600, 500, "ttys003");
    t.add(601, 600, "ttys003");
    t.add(900, 1, "pts/2");
    for (const char* name : {"ttyS0", "../ttys003", "", "pts/x", "ttys003/"}) {
        EXPECT_TRUE(TerminalHost::processes(t, name).empty()) << name;
    }
    // Invalid names must be rejected before the table is asked anything.
    EXPECT_EQ(t.otherQueries, 0);
    EXPECT_TRUE(TerminalHost::processes(t, "ttys009").empty());  // no such device
    // The fake returns a device's processes in the order they were added.
    EXPECT_EQ(TerminalHost::processes(t, "ttys003"), (std::vector<ProcessPair>{{600, 500}, {601, 600}}));
    EXPECT_EQ(TerminalHost::processes(t, "pts/2"), (std::vector<ProcessPair>{{900, 1}}));
}

TEST(TerminalHost, HostIsParentOfLowestProcessStartedFromOutside) {
    struct Case {
        std::vector<ProcessPair> list;
        std::optional<int32_t> host;
    };
    // Each case pairs a process list with its expected host; the last case shows that pid 2 counts
    // as a parent.
    const Case cases[] = {
        {{}, std::nullopt},
        {{{600, 500}, {601, 600}, {700, 601}}, 500},
        {{{700, 601}, {601, 600}, {600, 500}}, 500},                 // list order does not matter
        {{{900, 40}, {650, 30}, {651, 650}}, 30},                   // lowest identifier decides
        {{{600, 1}, {601, 600}, {602, 0}}, std::nullopt},           // parents below 2 never count
        {{{600, 601}, {601, 600}}, std::nullopt},                   // every parent on the terminal
        {{{5, 1}, {7, 2}}, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TerminalHost::hostPID(c.list), c.host);
    }
}

TEST(TerminalHost, ChainOfWorkedExampleIsTheTerminalApp) {
    FakeProcessTable t;
    t.add(500, 1, std::nullopt, "Terminal");
    t.add(600, 500, "ttys003", "login");
    t.add(601, 600, "ttys003", "zsh");
    t.add(700, 601, "ttys003", "node");
    // login's parent 500 is not on the terminal, so 500 is the host; its parent 1 ends the chain.
    EXPECT_EQ(TerminalHost::hostChain(t, "ttys003"), (Chain{{500, "Terminal"}}));
}

TEST(TerminalHost, ChainStopsAtSixEntriesAndNeverHoldsInit) {
    FakeProcessTable t;
    // 200 <- 201 <- ... <- 209 (200's parent is 1); the terminal's shell runs under 209.
    for (int32_t pid = 200; pid <= 209; ++pid) t.add(pid, pid == 200 ? 1 : pid - 1, std::nullopt, "p" + std::to_string(pid));
    t.add(300, 209, "pts/1", "bash");
    // The host is 209; the chain holds 209 down to 204 and stops at six, before reaching 200 or
    // init.
    auto chain = TerminalHost::hostChain(t, "pts/1");
    ASSERT_EQ(chain.size(), 6u);
    EXPECT_EQ(chain.front(), (TerminalHost::Process{209, "p209"}));
    EXPECT_EQ(chain.back(), (TerminalHost::Process{204, "p204"}));

    FakeProcessTable shortTree;
    shortTree.add(202, 1, std::nullopt, "sshd");
    shortTree.add(203, 202, std::nullopt, "sshd");
    shortTree.add(300, 203, "pts/1", "bash");
    // 202's parent is 1, so the chain ends after two entries.
    EXPECT_EQ(TerminalHost::hostChain(shortTree, "pts/1"), (Chain{{203, "sshd"}, {202, "sshd"}}));
}

TEST(TerminalHost, ChainKeepsWhatWasFoundBeforeAFailedQuery) {
    FakeProcessTable t;
    t.add(400, 399, std::nullopt, "tmux: server");  // 399 has gone
    t.add(401, 400, "pts/3", "zsh");
    // 399 is absent from the table, so the walk stops after the host.
    EXPECT_EQ(TerminalHost::hostChain(t, "pts/3"), (Chain{{400, "tmux: server"}}));

    FakeProcessTable gone;
    gone.add(401, 400, "pts/3", "zsh");  // the host itself has gone
    // The host 400 is chosen but cannot be read, so nothing is returned; pts/4 has no device and
    // "bad name" fails the name rule.
    EXPECT_TRUE(TerminalHost::hostChain(gone, "pts/3").empty());
    EXPECT_TRUE(TerminalHost::hostChain(gone, "pts/4").empty());
    EXPECT_TRUE(TerminalHost::hostChain(gone, "bad name").empty());
}

TEST(TerminalHost, TmuxIsRecognisedByItsNameOnlyInFirstEntry) {
    struct Case {
        Chain chain;
        bool tmux;
    };
    // Only the first entry counts and matching is case-sensitive; a name that merely starts with
    // "tmux" passes only when it is exactly "tmux" or starts with "tmux: server".
    const Case cases[] = {
        {{}, false},
        {{{10, "tmux"}}, true},
        {{{10, "tmux: server"}, {1, "systemd"}}, true},
        {{{10, "TMUX"}}, false},
        {{{10, "Tmux: server"}}, false},
        {{{10, "tmuxinator"}}, false},
        {{{10, "tmux: client"}}, false},
        {{{10, "zsh"}, {9, "tmux"}}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TerminalHost::isTmux(c.chain), c.tmux) << (c.chain.empty() ? "" : c.chain[0].name);
    }
}

}  // namespace
}  // namespace harkwell

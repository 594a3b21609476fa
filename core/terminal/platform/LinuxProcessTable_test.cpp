/*
 * Checks the /proc parsers on literal text, a LinuxProcessTable pointed at a fake proc tree in
 * temporary folders, and the system table against the running process and a real pseudo-terminal.
 * The fake-tree test writes stat files, some unreadable or mismatched, then checks what each query
 * keeps. The pseudo-terminal test forks a child that takes the terminal and holds it until the
 * parent has finished looking.
 */
#include "core/terminal/platform/LinuxProcessTable.h"
#include "core/capture/Utf8.h"

#include <gtest/gtest.h>

#include "core/capture/TempFolder_test.h"

#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/terminal/ControllingTerminal.h"
#include "core/terminal/TerminalHost.h"

namespace harkwell {
namespace {

TEST(LinuxProcessTable, ParsesStatLinesWithAwkwardNames) {
    auto plain = parseProcStat("4242 (bash) S 4200 4242 4242 34819 4242 4194560 1 2 3\n");
    ASSERT_TRUE(plain);
    // Fields in declaration order: pid 4242, comm "bash", ppid 4200, session 4242 (the fourth
    // field after the name) and tty_nr 34819.
    EXPECT_EQ(*plain, (ProcStat{4242, "bash", 4200, 4242, 34819}));

    // Names may hold spaces and parentheses; the last ")" ends the name.
    auto odd = parseProcStat("77 (a) b (c)) R 1 77 70 0 -1 0");
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->comm, "a) b (c)");
    EXPECT_EQ(odd->ppid, 1);
    EXPECT_EQ(odd->session, 70);
    EXPECT_EQ(odd->ttyNr, 0);

    auto tmux = parseProcStat("5 (tmux: server) S 1 5 5 0 -1");
    ASSERT_TRUE(tmux);
    EXPECT_EQ(tmux->comm, "tmux: server");

    // Rejected, in turn, for: no brackets, no brackets again, only three fields after the name, a
    // non-numeric pid, a non-numeric ppid, and no closing bracket.
    for (const char* bad : {"", "12 bash S 1 2 3 4", "12 (bash) S 1 2", "x (bash) S 1 2 3 4",
                            "12 (bash) S one 2 3 4", "12 (bash S 1 2 3 4"}) {
        EXPECT_EQ(parseProcStat(bad), std::nullopt) << bad;
    }
}

TEST(LinuxProcessTable, DecodesTtyNrAndNamesDevices) {
    EXPECT_EQ(deviceFromTtyNr(0), std::nullopt);
    EXPECT_EQ(deviceFromTtyNr(34816), makedev(136, 0));
    EXPECT_EQ(deviceFromTtyNr(1025), makedev(4, 1));
    // Minor numbers past 255 are split around the major in the kernel's encoding.
    int64_t pts300 = (300 & 0xff) | (136 << 8) | ((300 & ~0xff) << 12);
    EXPECT_EQ(deviceFromTtyNr(pts300), makedev(136, 300));

    // Every line but the last has the five fields terminalNameFor needs; "broken line" has two and
    // must be skipped.
    const std::string drivers =
        "/dev/tty             /dev/tty        5       0 system:/dev/tty\n"
        "/dev/console         /dev/console    5       1 system:console\n"
        "usbserial            /dev/ttyUSB   188 0-511 serial\n"
        "acm                  /dev/ttyacm   166 0-255 serial\n"
        "serial               /dev/ttyS       4 64-111 serial\n"
        "pty_slave            /dev/pts      136 0-1048575 pty:slave\n"
        "broken line\n";
    struct Case {
        unsigned major, minor;
        std::optional<std::string> name;
    };
    // 250:0 has no line for its major and 188:512 lies past 0-511, so both stay nameless; 4:64 and
    // 4:70 come from the built-in rule, not from the serial line.
    const Case cases[] = {
        {136, 0, "pts/0"},     {136, 300, "pts/300"}, {4, 0, "tty0"},       {4, 7, "tty7"},
        {4, 64, "ttyS0"},      {4, 70, "ttyS6"},      {5, 1, "console"},    {5, 0, "tty"},
        {188, 3, "ttyUSB3"},   {166, 12, "ttyacm12"}, {250, 0, std::nullopt}, {188, 512, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(terminalNameFor(c.major, c.minor, drivers), c.name) << c.major << ":" << c.minor;
    }
}

TEST(LinuxProcessTable, RepairsInvalidUtf8) {
    EXPECT_EQ(repairUtf8("plain"), "plain");
    EXPECT_EQ(repairUtf8("caf\xC3\xA9"), "caf\xC3\xA9");
    // In these cases each byte that cannot belong to a valid sequence becomes one U+FFFD (EF BF
    // BD): one for the cut sequence, two for the overlong pair, three for the encoded surrogate.
    EXPECT_EQ(repairUtf8("ab\xC3"), "ab\xEF\xBF\xBD");               // cut mid-character
    EXPECT_EQ(repairUtf8("\xFFx"), "\xEF\xBF\xBDx");
    EXPECT_EQ(repairUtf8("\xC0\xAF"), "\xEF\xBF\xBD\xEF\xBF\xBD");   // overlong
    EXPECT_EQ(repairUtf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // surrogate
    EXPECT_EQ(repairUtf8("\xF0\x9F\x98\x80"), "\xF0\x9F\x98\x80");
}

// Writes `text` to `relative` inside `folder`, making the folders on the way.
void writeFile(const harkwell::testing::TempFolder& folder, const std::string& relative, const std::string& text) {
    std::filesystem::path full = std::filesystem::path(folder.path()) / relative;
    std::filesystem::create_directories(full.parent_path());
    int fd = ::open(full.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // An ASSERT_* failure in a void helper ends only the helper; the calling test goes on.
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fd);
}

TEST(LinuxProcessTable, ReadsProcessesFromAProcTree) {
    harkwell::testing::TempFolder proc, dev;
    // 34819 is 0x8803, that is 136:3 or pts/3; the 34820 given to 603 is pts/4.
    writeFile(proc, "600/stat", "600 (login) S 500 600 600 34819 0 0\n");
    writeFile(proc, "601/stat", "601 (zsh) S 600 601 601 34819 0 0\n");
    writeFile(proc, "602/stat", "602 (daemon) S 1 602 602 0 0 0\n");
    writeFile(proc, "603/stat", "603 (other) S 1 603 603 34820 0 0\n");
    writeFile(proc, "604/stat", "garbage");
    // "self" repeats login's line but is not all digits, so the scan does not count 600 twice.
    writeFile(proc, "self/stat", "600 (login) S 500 600 600 34819 0 0\n");
    // process(700) refuses it, while processes() lists it as 701 because the scan takes the pid
    // from the file.
    writeFile(proc, "700/stat", "701 (liar) S 1 1 1 34819 0 0\n");  // answers for another pid
    writeFile(proc, "tty/drivers", "usbserial /dev/ttyusb 188 0-511 serial\n");
    LinuxProcessTable table(proc.path(), dev.path());

    auto login = table.process(600);
    ASSERT_TRUE(login);
    EXPECT_EQ(*login, (ProcessInfo{500, makedev(136, 3), "login"}));
    EXPECT_EQ(table.process(602)->terminalDevice, std::nullopt);
    EXPECT_EQ(table.process(604), std::nullopt);
    EXPECT_EQ(table.process(999), std::nullopt);
    EXPECT_EQ(table.process(700), std::nullopt);

    auto onPts3 = table.processes(makedev(136, 3));
    // readdir gives no order, so the list is sorted by pid before comparing.
    std::sort(onPts3.begin(), onPts3.end(), [](auto& a, auto& b) { return a.pid < b.pid; });
    EXPECT_EQ(onPts3, (std::vector<ProcessPair>{{600, 500}, {601, 600}, {701, 1}}));

    EXPECT_EQ(table.deviceName(makedev(136, 3)), "pts/3");
    // A name from the drivers table counts only when /dev has that device.
    EXPECT_EQ(table.deviceName(makedev(188, 0)), std::nullopt);
    EXPECT_EQ(table.deviceNumber("pts/3"), std::nullopt);
    writeFile(dev, "ttyusb0", "not a device");
    EXPECT_EQ(table.deviceNumber("ttyusb0"), std::nullopt);
}

TEST(LinuxProcessTable, ReadsThisProcess) {
    const auto& table = systemProcessTable();
    auto self = table.process(::getpid());
    ASSERT_TRUE(self);
    EXPECT_EQ(self->ppid, ::getppid());
    char comm[64] = {};
    int fd = ::open("/proc/self/comm", O_RDONLY);
    ASSERT_GE(fd, 0);
    ssize_t n = ::read(fd, comm, sizeof comm - 1);
    ::close(fd);
    ASSERT_GT(n, 0);
    // /proc/self/comm ends in a newline, hence the "\n" added to the table's name.
    EXPECT_EQ(self->name + "\n", std::string(comm, static_cast<size_t>(n)));
}

// A child in its own session that takes a fresh pseudo-terminal as its
// controlling terminal sees it as "pts/N"; listing that terminal finds the
// child, and its host is this test process.
TEST(LinuxProcessTable, FindsARealPseudoTerminal) {
    int master = -1, slave = -1;
    char slaveName[128] = {};
    ASSERT_EQ(::openpty(&master, &slave, slaveName, nullptr, nullptr), 0);
    // openpty gives a path such as /dev/pts/N; the table names devices without that prefix.
    std::string expected = std::string(slaveName).substr(5);  // without "/dev/"
    // report carries the child's view of its terminal to the parent; release holds the child until
    // the parent closes its write end.
    int report[2], release[2];
    ASSERT_EQ(::pipe(report), 0);
    ASSERT_EQ(::pipe(release), 0);

    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(master);
        ::close(report[0]);
        ::close(release[1]);
        // setsid drops the child's old controlling terminal so that TIOCSCTTY can make the slave
        // its controlling terminal. If either call fails, the child exits without writing and the
        // parent's read sees end of file.
        if (::setsid() < 0 || ::ioctl(slave, TIOCSCTTY, 0) < 0) ::_exit(2);
        auto name = ControllingTerminal::deviceName(::getpid(), 0).value_or("none");
        name += "\n";
        (void)!::write(report[1], name.data(), name.size());
        char c;
        (void)!::read(release[0], &c, 1);  // stay on the terminal until the parent has looked
        ::_exit(0);
    }
    ::close(report[1]);
    ::close(release[0]);
    char buffer[128] = {};
    ssize_t n = ::read(report[0], buffer, sizeof buffer - 1);
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(n)), expected + "\n");

    auto onTerminal = TerminalHost::processes(expected);
    // The child's pair must appear with this process as its parent.
    EXPECT_NE(std::find(onTerminal.begin(), onTerminal.end(), ProcessPair{child, ::getpid()}),
              onTerminal.end());
    EXPECT_EQ(TerminalHost::hostPID(onTerminal), ::getpid());
    auto chain = TerminalHost::hostChain(expected);
    ASSERT_FALSE(chain.empty());
    EXPECT_EQ(chain.front().pid, ::getpid());
    EXPECT_FALSE(TerminalHost::isTmux(chain));

    ::close(release[1]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ::close(report[0]);
    ::close(slave);
    ::close(master);
}

}  // namespace
}  // namespace harkwell

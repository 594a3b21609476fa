/*
 * Checks how log text is rewritten (home folder shortened, control characters replaced, cut at
 * whole characters) and how append behaves on disk: the stamp format, file and folder modes,
 * rotation at the size limit, never throwing, and refusing links or folders not its own. kAt fixes
 * the stamp, so expected lines are exact literals. Files are read back with raw open/read, and a
 * missing file reads as empty.
 */
#include "core/capture/DiagnosticLog.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

#include "core/capture/EventCoding.h"
#include "core/capture/HarkwellPaths.h"
#include "core/capture/SpoolWriter.h"
#include "core/capture/TempFolder_test.h"

using namespace harkwell;
using harkwell::testing::TempFolder;
using harkwell::testing::exists;
using harkwell::testing::modeOf;

namespace {

// Parsed once and shared, so every expected line begins with the same known stamp.
const Date kAt = *EventCoding::parseTimestamp("2026-01-02T03:04:05.678Z");
const std::string kEllipsis = "\u2026";

std::string readFile(const std::string& path) {
    std::string data;
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return data;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) data.append(buffer, static_cast<size_t>(n));
    ::close(fd);
    return data;
}

// Builds multi-byte sequences by repetition, so counts are in characters rather than bytes.
std::string repeat(const std::string& unit, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) out += unit;
    return out;
}

}  // namespace

TEST(DiagnosticLog, HomeFolderIsReplacedOnlyAsAWholePath) {
    struct Row { std::string message; std::string home; std::string expected; };
    // Each row gives a message, a home folder and the expected text. A match is shortened only
    // when the next character cannot continue a folder name, and matching is case-sensitive.
    const Row rows[] = {
        {"cwd=/home/al/proj/a", "/home/al", "cwd=~/proj/a"},
        {"cwd=/home/al", "/home/al", "cwd=~"},
        {"cwd=/home/alice/x", "/home/al", "cwd=/home/alice/x"},
        {"/home/alice /home/al/x /home/al", "/home/al", "/home/alice ~/x ~"},
        {"/home/al/home/al/x", "/home/al", "~~/x"},
        {"/home/al/", "/home/al/", "~/"},
        {"/HOME/AL/x", "/home/al", "/HOME/AL/x"},
        {"/a/b", "/", "/a/b"},
        {"/a/b", "", "/a/b"},
        // Anything that cannot continue a folder name ends the home folder.
        {"cwd=/home/al session=x", "/home/al", "cwd=~ session=x"},
        {"open /home/al: EACCES", "/home/al", "open ~: EACCES"},
        {"path=\"/home/al\"", "/home/al", "path=\"~\""},
        {"(/home/al),/home/al;", "/home/al", "(~),~;"},
        {"cwd=/home/al\tnext", "/home/al", "cwd=~ next"},
        // Letters, digits, ".", "_" and "-" continue a name: another folder.
        {"/home/al.bak /home/al_x /home/al-2 /home/al9 /home/alB", "/home/al",
         "/home/al.bak /home/al_x /home/al-2 /home/al9 /home/alB"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(DiagnosticLog::sanitize(row.message, 400, row.home), row.expected) << row.message;
        // The report shortens its paths by the same rule (without the other steps).
        if (row.message.find('\t') == std::string::npos) {
            EXPECT_EQ(DiagnosticLog::shortenHome(row.message, row.home), row.expected) << row.message;
        }
    }
}

TEST(DiagnosticLog, ControlCharactersBecomeSpaces) {
    struct Row { std::string message; std::string expected; };
    // Each single-byte control character becomes its own space, so "\r\n" gives two. The NUL row
    // passes length 7 so the literal keeps its embedded NUL. Each invalid byte becomes its own
    // replacement character, and a multi-byte row passes unchanged.
    const Row rows[] = {
        {"a\tb\nc", "a b c"},
        {"x\r\ny", "x  y"},
        {std::string("nul\0end", 7), "nul end"},
        {"del\x7f", "del "},
        {"c1\xc2\x85kept", "c1\xc2\x85kept"},
        {"bad\xff\xc3(", "bad\xef\xbf\xbd\xef\xbf\xbd("},
        {"", ""},
    };
    for (const Row& row : rows) EXPECT_EQ(DiagnosticLog::sanitize(row.message, 400, ""), row.expected);
}

TEST(DiagnosticLog, CutsAtCharactersNeverInsideOne) {
    const std::string eAcute = "e\xcc\x81";              // e + combining acute: one character
    const std::string family = "\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9";  // man ZWJ woman
    const std::string flag = "\xf0\x9f\x87\xa9\xf0\x9f\x87\xaa";                // DE
    const std::string hangul = "\xe1\x84\x80\xe1\x85\xa1";                      // L + V jamo
    struct Row { std::string message; std::string expected; };
    // The limit counts characters, not bytes. 400 characters stay as they are, and 401 keep 400
    // plus the ellipsis. A character made of several code points counts once, so with 399 'a' it
    // fits as the 400th and only what follows is cut.
    const Row rows[] = {
        {std::string(400, 'a'), std::string(400, 'a')},
        {std::string(401, 'a'), std::string(400, 'a') + kEllipsis},
        {repeat("\xc3\xa9", 400), repeat("\xc3\xa9", 400)},
        {repeat("\xc3\xa9", 401), repeat("\xc3\xa9", 400) + kEllipsis},
        {repeat("\xe2\x82\xac", 401), repeat("\xe2\x82\xac", 400) + kEllipsis},
        {repeat("\xf0\x9f\x98\x80", 401), repeat("\xf0\x9f\x98\x80", 400) + kEllipsis},
        {repeat(eAcute, 400), repeat(eAcute, 400)},
        {repeat(eAcute, 401), repeat(eAcute, 400) + kEllipsis},
        {std::string(399, 'a') + eAcute + "b", std::string(399, 'a') + eAcute + kEllipsis},
        {std::string(399, 'a') + family + "b", std::string(399, 'a') + family + kEllipsis},
        {std::string(399, 'a') + flag + "b", std::string(399, 'a') + flag + kEllipsis},
        {std::string(399, 'a') + hangul + "b", std::string(399, 'a') + hangul + kEllipsis},
        {std::string(399, 'a') + flag + flag, std::string(399, 'a') + flag + kEllipsis},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(DiagnosticLog::sanitize(row.message, 400, ""), row.expected) << row.message.size();
    }
    // A limit of 0 leaves only the ellipsis for any non-empty message, but empty text stays empty.
    EXPECT_EQ(DiagnosticLog::sanitize("abc", 0, ""), kEllipsis);
    EXPECT_EQ(DiagnosticLog::sanitize("", 0, ""), "");
}

TEST(DiagnosticLog, AppendWritesOneStampedLine) {
    TempFolder tmp;
    std::string path = tmp / "logs/helper.log";
    DiagnosticLog log(path, 262144);
    // The tab and newline become spaces so the entry stays on one line. An empty message still
    // writes the stamp and a space.
    log.append("helper: first\tline\nsecond", kAt);
    log.append("", kAt);
    EXPECT_EQ(readFile(path), "2026-01-02T03:04:05.678Z helper: first line second\n2026-01-02T03:04:05.678Z \n");
    // Append creates both the folder and the file, with these modes.
    EXPECT_EQ(modeOf(tmp / "logs"), 0700u);
    EXPECT_EQ(modeOf(path), 0600u);
}

TEST(DiagnosticLog, AppendUsesTheUserHome) {
    TempFolder tmp;
    std::string path = tmp / "app.log";
    // Uses the real home folder through userHomeFolder, which is the one the two-argument sanitize
    // applies.
    DiagnosticLog(path, 262144).append("app: at " + userHomeFolder() + "/proj", kAt);
    EXPECT_EQ(readFile(path), "2026-01-02T03:04:05.678Z app: at ~/proj\n");
}

TEST(DiagnosticLog, RotatesOnlyAboveMaxBytes) {
    TempFolder tmp;
    std::string path = tmp / "app.log";
    const int64_t max = 1000;
    // This is the boundary: a file of exactly max bytes takes the entry, while max + 1 is moved to
    // ".1", replacing the old generation, and a fresh file starts.
    for (int64_t size : {max, max + 1}) {
        std::filesystem::remove(path);
        SpoolWriter::appendBytes("old generation\n", path + ".1");
        SpoolWriter::appendBytes(std::string(static_cast<size_t>(size), 'x'), path);
        DiagnosticLog(path, max).append("next", kAt);
        std::string line = "2026-01-02T03:04:05.678Z next\n";
        if (size == max) {
            EXPECT_EQ(readFile(path), std::string(static_cast<size_t>(max), 'x') + line);
            EXPECT_EQ(readFile(path + ".1"), "old generation\n");
        } else {
            EXPECT_EQ(readFile(path), line);
            EXPECT_EQ(readFile(path + ".1"), std::string(static_cast<size_t>(size), 'x'));
        }
        std::filesystem::remove(path + ".1");
    }
}

TEST(DiagnosticLog, NeverFailsTheCaller) {
    TempFolder tmp;
    // A file where the logs folder should be: nothing can be written.
    SpoolWriter::appendBytes("", tmp / "logs");
    DiagnosticLog log(tmp / "logs/helper.log", 262144);
    EXPECT_NO_THROW(log.append("helper: lost", kAt));
    EXPECT_FALSE(exists(tmp / "logs/helper.log"));
    // An empty path also must not throw.
    EXPECT_NO_THROW(DiagnosticLog("", 10).append("x", kAt));
}

// A log is written only into a private folder of this user and a regular
// file of its own: a loose folder is closed first, a link is never followed.
TEST(DiagnosticLog, WritesOnlyIntoItsOwnPrivateFolderAndFile) {
    TempFolder tmp;
    const std::string logs = tmp / "logs";
    ASSERT_EQ(::mkdir(logs.c_str(), 0700), 0);
    ::chmod(logs.c_str(), 0777);
    DiagnosticLog log(logs + "/helper.log", 262144);
    log.append("helper: one", kAt);
    EXPECT_EQ(modeOf(logs), 0700u);
    EXPECT_EQ(readFile(logs + "/helper.log"), "2026-01-02T03:04:05.678Z helper: one\n");

    // A link planted in the log file's place: the file it points to stays as it was.
    const std::string victim = tmp / "victim";
    SpoolWriter::appendBytes("keep\n", victim);
    std::filesystem::remove(logs + "/helper.log");
    // The log file's name now points elsewhere. The append must not write through it, and must not
    // throw.
    ASSERT_EQ(::symlink(victim.c_str(), (logs + "/helper.log").c_str()), 0);
    EXPECT_NO_THROW(log.append("helper: two", kAt));
    EXPECT_EQ(readFile(victim), "keep\n");

    // A link in the logs folder's place: nothing is made where it points.
    TempFolder other;
    const std::string elsewhere = other / "elsewhere";
    ASSERT_EQ(::mkdir(elsewhere.c_str(), 0700), 0);
    // The logs folder is a link to another private folder, so append must refuse it rather than
    // create a file there.
    ASSERT_EQ(::symlink(elsewhere.c_str(), (other / "logs").c_str()), 0);
    DiagnosticLog(other / "logs/app.log", 262144).append("app: three", kAt);
    EXPECT_FALSE(exists(elsewhere + "/app.log"));
}

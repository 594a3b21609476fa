/*
 * Checks LineDiff's line splitting, edit-script order, unified output and size limit. It also
 * cross-checks the bit-table implementation against a plain full-table version on 400 seeded
 * random inputs. Expected strings are written out in full, so any change to the header, hunk or
 * marker format shows up here.
 */
#include "core/integration/LineDiff.h"

#include <gtest/gtest.h>

#include <random>

namespace harkwell {
namespace {

using LineDiff::Step;
using Kind = LineDiff::Step::Kind;

// Builds the text "from\n...to\n", one decimal number per line, both ends included.
std::string joinLines(int from, int to) {
    std::string text;
    for (int i = from; i <= to; ++i) text += std::to_string(i) + "\n";
    return text;
}

TEST(LineDiffTest, SplitsLines) {
    using Lines = std::vector<std::string>;
    EXPECT_EQ(LineDiff::lines(std::nullopt), Lines{});
    EXPECT_EQ(LineDiff::lines(""), Lines{});
    EXPECT_EQ(LineDiff::lines("a\nb\n"), (Lines{"a", "b"}));
    EXPECT_EQ(LineDiff::lines("a\nb"), (Lines{"a", "b"}));
    EXPECT_EQ(LineDiff::lines("\n"), (Lines{""}));
    EXPECT_EQ(LineDiff::lines("\n\n"), (Lines{"", ""}));
    EXPECT_EQ(LineDiff::lines("a\r\nb\r\n"), (Lines{"a\r", "b\r"}));
}

// For {a,b} to {b,a}, both choices tie at the start, so a is deleted rather than b inserted. An
// insert after the last old line carries oldIndex equal to the old line count.
TEST(LineDiffTest, EditScriptOrdersDeletionsBeforeInsertions) {
    EXPECT_EQ(LineDiff::editScript({"a", "b"}, {"b", "a"}),
              (std::vector<Step>{{Kind::delete_, "a", 0, 0}, {Kind::equal, "b", 1, 0}, {Kind::insert, "a", 2, 1}}));
    EXPECT_EQ(LineDiff::editScript({"x", "a"}, {"y", "a"}),
              (std::vector<Step>{{Kind::delete_, "x", 0, 0}, {Kind::insert, "y", 1, 0}, {Kind::equal, "a", 1, 1}}));
    EXPECT_EQ(LineDiff::editScript({}, {"a"}), (std::vector<Step>{{Kind::insert, "a", 0, 0}}));
    EXPECT_EQ(LineDiff::editScript({"a"}, {}), (std::vector<Step>{{Kind::delete_, "a", 0, 0}}));
}

// The table as written out in full (one integer per cell); the compact
// implementation must give exactly the same scripts.
std::vector<Step> referenceScript(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    const size_t n = a.size(), m = b.size();
    std::vector<std::vector<int>> L(n + 1, std::vector<int>(m + 1, 0));
    for (size_t i = n; i-- > 0;)
        for (size_t j = m; j-- > 0;)
            L[i][j] = a[i] == b[j] ? L[i + 1][j + 1] + 1 : std::max(L[i + 1][j], L[i][j + 1]);
    // The read-off uses the same tie rule as the compact version: insert only when L[i+1][j] is
    // strictly less than L[i][j+1].
    std::vector<Step> script;
    size_t i = 0, j = 0;
    while (i < n) {
        if (j < m && a[i] == b[j]) {
            script.push_back({Kind::equal, a[i], int(i), int(j)});
            ++i, ++j;
        } else if (j < m && L[i + 1][j] < L[i][j + 1]) {
            script.push_back({Kind::insert, b[j], int(i), int(j)});
            ++j;
        } else {
            script.push_back({Kind::delete_, a[i], int(i), int(j)});
            ++i;
        }
    }
    for (; j < m; ++j) script.push_back({Kind::insert, b[j], int(n), int(j)});
    return script;
}

TEST(LineDiffTest, MatchesTheFullTableOnRandomInputs) {
    std::mt19937 random(1234);
    for (int round = 0; round < 400; ++round) {
        // Four one-letter lines give many repeats and ties, which exercises the tie rule. Lengths
        // start at 0 so empty sides are covered, and the fixed seed makes a failing round
        // reproducible.
        std::uniform_int_distribution<int> length(0, 70), letter(0, 3);
        std::vector<std::string> a(length(random)), b(length(random));
        for (auto& line : a) line = std::string(1, char('a' + letter(random)));
        for (auto& line : b) line = std::string(1, char('a' + letter(random)));
        ASSERT_EQ(LineDiff::editScript(a, b), referenceScript(a, b)) << "round " << round;
    }
}

TEST(LineDiffTest, UnifiedTextOfTwoHunks) {
    std::string oldText = joinLines(1, 9);
    std::string newText = "1\nX\n3\n4\n5\n6\n7\nY\n9\n";
    EXPECT_EQ(LineDiff::unified(oldText, newText, "L", "L", 2),
              "--- L\n+++ L\n"
              "@@ -1,4 +1,4 @@\n 1\n-2\n+X\n 3\n 4\n"
              "@@ -6,4 +6,4 @@\n 6\n 7\n-8\n+Y\n 9\n");
}

TEST(LineDiffTest, UnifiedEdgeCases) {
    struct Case {
        std::optional<std::string> oldText, newText;
        std::string expected;
    };
    // An absent side paired with an empty one prints only the headers, since no line changed. The
    // CR case shows the carriage return staying inside the printed line.
    const Case cases[] = {
        {std::nullopt, std::nullopt, ""},
        {"a\nb\n", "a\nb\n", ""},
        {"x", "x\n", ""},  // only the final line feed differs
        {std::nullopt, "", "--- /dev/null\n+++ new\n"},
        {"", std::nullopt, "--- old\n+++ /dev/null\n"},
        {std::nullopt, "a\nb\n", "--- /dev/null\n+++ new\n@@ -1,0 +1,2 @@\n+a\n+b\n"},
        {"a\nb\n", std::nullopt, "--- old\n+++ /dev/null\n@@ -1,2 +1,0 @@\n-a\n-b\n"},
        {"a\nb\nc\n", "b\nc\nd\n", "--- old\n+++ new\n@@ -1,3 +1,3 @@\n-a\n b\n c\n+d\n"},
        {"a\r\n", "a\n", "--- old\n+++ new\n@@ -1,1 +1,1 @@\n-a\r\n+a\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LineDiff::unified(c.oldText, c.newText, "old", "new", 2), c.expected)
            << c.oldText.value_or("<none>") << " -> " << c.newText.value_or("<none>");
    }
}

TEST(LineDiffTest, HunksJoinAcrossAtMostTwiceTheContext) {
    // Changes at lines 1 and 6 with 4 (= 2c) unchanged lines between: one hunk.
    std::string oldText = joinLines(1, 10);
    std::string joined = "A\n2\n3\n4\n5\nB\n7\n8\n9\n10\n";
    EXPECT_EQ(LineDiff::unified(oldText, joined, "f", "f", 2),
              "--- f\n+++ f\n@@ -1,8 +1,8 @@\n-1\n+A\n 2\n 3\n 4\n 5\n-6\n+B\n 7\n 8\n");
    // Changes at lines 1 and 7 with 5 (= 2c + 1) unchanged lines between: two hunks.
    std::string apart = "A\n2\n3\n4\n5\n6\nB\n8\n9\n10\n";
    EXPECT_EQ(LineDiff::unified(oldText, apart, "f", "f", 2),
              "--- f\n+++ f\n@@ -1,3 +1,3 @@\n-1\n+A\n 2\n 3\n@@ -5,5 +5,5 @@\n 5\n 6\n-7\n+B\n 8\n 9\n");
}

TEST(LineDiffTest, SizeLimit) {
    // 2,001 x 2,000 lines is past the limit: everything deleted, then inserted.
    std::vector<std::string> oldLines, newLines;
    // 2,001 x 2,000 = 4,002,000 cells exceeds maxTableCells, so nothing is matched even though the
    // first 2,000 lines agree.
    for (int i = 0; i < 2001; ++i) oldLines.push_back("same " + std::to_string(i));
    for (int i = 0; i < 2000; ++i) newLines.push_back("same " + std::to_string(i));
    auto script = LineDiff::editScript(oldLines, newLines);
    ASSERT_EQ(script.size(), 4001u);
    EXPECT_EQ(script[0], (Step{Kind::delete_, "same 0", 0, 0}));
    EXPECT_EQ(script[2000], (Step{Kind::delete_, "same 2000", 2000, 0}));
    // The first insert has oldIndex 2001, the old line count.
    EXPECT_EQ(script[2001], (Step{Kind::insert, "same 0", 2001, 0}));
    std::string oldText, newText;
    for (auto& l : oldLines) oldText += l + "\n";
    for (auto& l : newLines) newText += l + "\n";
    std::string diff = LineDiff::unified(oldText, newText, "f", "f", 2);
    // The two header lines take 12 bytes, so searching from 12 finds the line feed that ends the
    // hunk header.
    EXPECT_EQ(diff.substr(0, diff.find('\n', 12) + 1), "--- f\n+++ f\n@@ -1,2001 +1,2000 @@\n");

    // 2,000 x 2,000 still uses the table: the last line replaced.
    newLines.pop_back();
    oldLines.pop_back();
    newLines.push_back("other");
    // 2,000 x 2,000 = 4,000,000 is not above the limit, so the table runs and the first 1,999
    // lines match.
    script = LineDiff::editScript(oldLines, newLines);
    ASSERT_EQ(script.size(), 2001u);
    EXPECT_EQ(script[1998].kind, Kind::equal);
    EXPECT_EQ(script[1999], (Step{Kind::delete_, "same 1999", 1999, 1999}));
    EXPECT_EQ(script[2000], (Step{Kind::insert, "other", 2000, 1999}));
}

}  // namespace
}  // namespace harkwell

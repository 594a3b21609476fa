/*
 * Turns two versions of a text into line lists, finds a longest-common-subsequence edit script
 * between them, and prints that script as unified diff text. unified calls lines on each side and
 * then editScript. editScript maps lines to integers through internLines, then fills a table that
 * keeps only one insert-or-delete choice bit per cell, and reads the script off that table from
 * the start. Hunks are cut from the script by grouping changed steps whose context windows touch.
 */
#include "core/integration/LineDiff.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_map>

namespace harkwell::LineDiff {

// Scans for each line feed from start; text after the last feed becomes a final line only if it is
// non-empty. So "a\nb" and "a\nb\n" both give {"a","b"}, while "\n" gives one empty line.
std::vector<std::string> lines(const std::optional<std::string>& text) {
    std::vector<std::string> result;
    if (!text || text->empty()) return result;
    std::string_view rest = *text;
    size_t start = 0;
    while (true) {
        size_t feed = rest.find('\n', start);
        if (feed == std::string_view::npos) {
            if (start < rest.size()) result.emplace_back(rest.substr(start));
            break;
        }
        result.emplace_back(rest.substr(start, feed - start));
        start = feed + 1;
    }
    return result;
}

namespace {

// Lines as small integers, so the table compares numbers instead of texts.
struct LineIDs {
    std::vector<uint32_t> oldIDs;
    std::vector<uint32_t> newIDs;
};

// Gives each distinct line the next id in order of first appearance, across the old lines and then
// the new ones, so equal texts share an id. The map keys are views into the callers' strings,
// which outlive this local map.
LineIDs internLines(const std::vector<std::string>& oldLines, const std::vector<std::string>& newLines) {
    std::unordered_map<std::string_view, uint32_t> ids;
    ids.reserve(oldLines.size() + newLines.size());
    LineIDs result;
    result.oldIDs.reserve(oldLines.size());
    result.newIDs.reserve(newLines.size());
    auto idOf = [&](const std::string& line) {
        // ids.size() is read before the insertion happens; a line already present keeps its id and
        // the new candidate is dropped.
        auto [it, inserted] = ids.emplace(line, static_cast<uint32_t>(ids.size()));
        return it->second;
    };
    for (const auto& line : oldLines) result.oldIDs.push_back(idOf(line));
    for (const auto& line : newLines) result.newIDs.push_back(idOf(line));
    return result;
}

}  // namespace

std::vector<Step> editScript(const std::vector<std::string>& oldLines,
                             const std::vector<std::string>& newLines) {
    const int n = static_cast<int>(oldLines.size());
    const int m = static_cast<int>(newLines.size());
    std::vector<Step> script;
    script.reserve(oldLines.size() + newLines.size());

    // Past the cell limit no common lines are sought: every old line is deleted, then every new
    // line is inserted with oldIndex n, matching the tail of the normal read-off.
    if (static_cast<long long>(n) * m > maxTableCells) {
        for (int i = 0; i < n; ++i) script.push_back({Step::Kind::delete_, oldLines[i], i, 0});
        for (int j = 0; j < m; ++j) script.push_back({Step::Kind::insert, newLines[j], n, j});
        return script;
    }

    // The longest-common-subsequence table L[i][j] (old from i, new from j) is
    // filled from the end. Reading the script off only ever asks, at an unequal
    // pair, whether L[i+1][j] < L[i][j+1] ("insert first"); that one bit per
    // cell is all that is kept, with two rows of lengths for the fill. That
    // keeps 2,000 x 2,000 lines at half a megabyte instead of sixteen.
    const LineIDs ids = internLines(oldLines, newLines);
    const size_t rowBits = static_cast<size_t>(m);
    // One bit per (i, j) cell at position i * m + j, rounded up to whole 64-bit words.
    std::vector<uint64_t> insertFirst((static_cast<size_t>(n) * rowBits + 63) / 64, 0);
    // LCS lengths never exceed min(n, m) <= 2,000 under the cell limit.
    std::vector<uint16_t> below(static_cast<size_t>(m) + 1, 0);  // row i + 1
    std::vector<uint16_t> current(static_cast<size_t>(m) + 1, 0);  // row i
    // Rows run from n - 1 down to 0; below starts as all zeros, which is row n, and current[m] = 0
    // is the column-m boundary.
    for (int i = n - 1; i >= 0; --i) {
        current[m] = 0;
        const uint32_t oldID = ids.oldIDs[i];
        const size_t rowBase = static_cast<size_t>(i) * rowBits;
        for (int j = m - 1; j >= 0; --j) {
            if (oldID == ids.newIDs[j]) {
                current[j] = static_cast<uint16_t>(below[j + 1] + 1);
            } else {
                const uint16_t down = below[j];       // L[i+1][j]
                const uint16_t right = current[j + 1];  // L[i][j+1]
                // A tie (down >= right) leaves the bit clear, which the read-off takes as delete,
                // so deletions come before insertions within a changed stretch.
                if (down < right) {
                    const size_t bit = rowBase + static_cast<size_t>(j);
                    insertFirst[bit >> 6] |= uint64_t{1} << (bit & 63);
                    current[j] = right;
                } else {
                    current[j] = down;
                }
            }
        }
        // After the swap, below holds row i, ready to serve as row i + 1 for the next smaller i;
        // the other row is overwritten on the next pass.
        std::swap(below, current);
    }

    int i = 0;
    int j = 0;
    // Equal ids are always taken as a match, since at such a cell L[i][j] = L[i+1][j+1] + 1 is at
    // least both neighbours. Example: old {a,b}, new {b,a}: at (0,0) L[1][0] = 1 equals L[0][1] =
    // 1, so a is deleted, b matches, and a is inserted at the tail with oldIndex 2.
    while (i < n) {
        if (j < m && ids.oldIDs[i] == ids.newIDs[j]) {
            script.push_back({Step::Kind::equal, oldLines[i], i, j});
            ++i;
            ++j;
            continue;
        }
        if (j < m) {
            const size_t bit = static_cast<size_t>(i) * rowBits + static_cast<size_t>(j);
            if (insertFirst[bit >> 6] & (uint64_t{1} << (bit & 63))) {
                script.push_back({Step::Kind::insert, newLines[j], i, j});
                ++j;
                continue;
            }
        }
        // Also reached once j == m: the remaining old lines are deleted with newIndex m.
        script.push_back({Step::Kind::delete_, oldLines[i], i, j});
        ++i;
    }
    for (; j < m; ++j) script.push_back({Step::Kind::insert, newLines[j], n, j});
    return script;
}

std::string unified(const std::optional<std::string>& oldText,
                    const std::optional<std::string>& newText, std::string_view oldLabel,
                    std::string_view newLabel, int context) {
    const auto oldLines = lines(oldText);
    const auto newLines = lines(newText);
    // Comparing lines rather than texts makes "x" and "x\n" equal. A present empty text and an
    // absent one still differ and yield only the two header lines.
    if (oldLines == newLines && oldText.has_value() == newText.has_value()) return {};

    const auto script = editScript(oldLines, newLines);

    std::string out;
    out.append("--- ").append(oldText ? oldLabel : std::string_view("/dev/null")).push_back('\n');
    out.append("+++ ").append(newText ? newLabel : std::string_view("/dev/null")).push_back('\n');

    // Script positions of every non-equal step; hunks are grown around these.
    std::vector<long long> changes;
    for (size_t k = 0; k < script.size(); ++k) {
        if (script[k].kind != Step::Kind::equal) changes.push_back(static_cast<long long>(k));
    }
    if (changes.empty()) return out;

    // A negative context is treated as zero.
    const long long c = std::max(context, 0);
    const long long last = static_cast<long long>(script.size()) - 1;
    size_t next = 0;
    while (next < changes.size()) {
        const long long start = std::max(changes[next] - c, 0LL);
        long long end = std::min(changes[next] + c, last);
        ++next;
        // A following change joins this hunk when its window start is at most one past the current
        // end, that is, when at most 2c unchanged steps lie between. With c = 2 and changes at
        // steps 1 and 6, the end is 3 and 6 - 2 = 4 <= 3 + 1, so they merge.
        while (next < changes.size() && changes[next] - c <= end + 1) {
            end = std::min(changes[next] + c, last);
            ++next;
        }
        // The old count covers equal and delete steps, the new count equal and insert steps. Start
        // lines are the first step's 0-based indices plus one, so an insert-only hunk against an
        // absent file reads -1,0.
        int oldCount = 0;
        int newCount = 0;
        for (long long k = start; k <= end; ++k) {
            if (script[k].kind != Step::Kind::insert) ++oldCount;
            if (script[k].kind != Step::Kind::delete_) ++newCount;
        }
        out.append("@@ -")
            .append(std::to_string(script[start].oldIndex + 1))
            .append(",")
            .append(std::to_string(oldCount))
            .append(" +")
            .append(std::to_string(script[start].newIndex + 1))
            .append(",")
            .append(std::to_string(newCount))
            .append(" @@\n");
        for (long long k = start; k <= end; ++k) {
            const Step& step = script[k];
            out.push_back(step.kind == Step::Kind::equal ? ' ' : step.kind == Step::Kind::delete_ ? '-' : '+');
            // Every printed line ends in a line feed, whether or not the source text ended in one.
            out.append(step.text).push_back('\n');
        }
    }
    return out;
}

}  // namespace harkwell::LineDiff

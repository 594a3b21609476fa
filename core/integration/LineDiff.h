#pragma once
// The line diff shown before a settings file is written, in unified form.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace harkwell::LineDiff {

struct Step {
    // `delete_` because `delete` is a C++ keyword.
    enum class Kind { equal, delete_, insert };

    Kind kind = Kind::equal;
    std::string text;  // the line without its line feed
    // 0-based. equal/delete: the line's index in the old lines; insert: old lines consumed so far.
    int oldIndex = 0;
    // 0-based. equal/insert: the line's index in the new lines; delete: new lines consumed so far.
    int newIndex = 0;

    bool operator==(const Step&) const = default;
};

// Above this many cells (old lines x new lines) no common lines are sought.
inline constexpr long long maxTableCells = 4'000'000;

// Split at line feeds; a final line feed ends the last line rather than
// starting an empty one. Absent or empty text: no lines. "\r" stays in its line.
std::vector<std::string> lines(const std::optional<std::string>& text);

// A longest-common-subsequence edit script; within a changed stretch
// deletions come before insertions. Lines compare byte for byte.
std::vector<Step> editScript(const std::vector<std::string>& oldLines,
                             const std::vector<std::string>& newLines);

// Unified diff text ("--- label", "+++ label", "@@ -a,b +c,d @@" hunks). An
// absent side is labelled "/dev/null". Empty when the lines are equal and both
// sides are present (or both absent).
std::string unified(const std::optional<std::string>& oldText,
                    const std::optional<std::string>& newText, std::string_view oldLabel,
                    std::string_view newLabel, int context);

}  // namespace harkwell::LineDiff

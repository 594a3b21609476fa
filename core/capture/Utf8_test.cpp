// Outside text inside our own texts: what the user reads must be in the order
// it was written, whatever bidirectional controls the text brings along.

#include "core/capture/Utf8.h"

#include <gtest/gtest.h>

#include <string>

using namespace harkwell;

TEST(IsolateOutsideText, DropsReorderingControlsAndIsolatesRightToLeftText) {
    const std::string isolated = "\u2068", end = "\u2069";
    const std::string shalom = "\u05E9\u05DC\u05D5\u05DD";
    const std::string permission = "\u05D4\u05E8\u05E9\u05D0\u05D4";
    struct Row {
        const char* name;
        std::string text;
        std::string shown;
    };
    const Row rows[] = {
        {"plain", "shop", "shop"},
        {"empty", "", ""},
        {"markup stays text", "<b>x</b>", "<b>x</b>"},
        {"other scripts", "caf\u00E9 \u4E2D\u6587", "caf\u00E9 \u4E2D\u6587"},
        {"right-to-left override", "evil\u202Egnp.exe", "evilgnp.exe"},
        {"every embedding and override", "a\u202Ab\u202Bc\u202Cd\u202De\u202Ef", "abcdef"},
        {"every isolate", "a\u2066b\u2067c\u2068d\u2069e", "abcde"},
        {"right-to-left letters", shalom, isolated + shalom + end},
        {"right-to-left with an override", shalom + "\u202Etxt.exe", isolated + shalom + "txt.exe" + end},
        {"Arabic", "\u0645\u0631\u062D\u0628\u0627", isolated + "\u0645\u0631\u062D\u0628\u0627" + end},
        {"a right-to-left mark", "a\u200Fb", isolated + "a\u200Fb" + end},
        // Every right-to-left script, not only Hebrew and basic Arabic.
        {"Syriac", "\u0710\u0712", isolated + "\u0710\u0712" + end},
        {"Thaana", "\u0780\u0781", isolated + "\u0780\u0781" + end},
        {"NKo", "\u07CA\u07D3", isolated + "\u07CA\u07D3" + end},
        {"Samaritan", "\u0800\u0801", isolated + "\u0800\u0801" + end},
        {"Arabic Extended-A", "\u08A0\u08A1", isolated + "\u08A0\u08A1" + end},
        // A paragraph separator inside the isolate would end it, and the
        // right-to-left text after it would pull our words around.
        {"a paragraph separator", "ok\u2029" + permission + " rm -rf ~",
         isolated + "ok" + permission + " rm -rf ~" + end},
        {"a line separator", "ok\u2028" + permission, isolated + "ok" + permission + end},
        {"a next line", "ok\u0085" + permission, isolated + "ok" + permission + end},
        {"line ends and information separators", "a\nb\rc\x1C" "d\x1D" "e\x1E" "f", "abcdef"},
        {"a left-to-right mark is harmless", "a\u200Eb", "a\u200Eb"},
        {"invalid bytes pass as they came", "a\xFF\xC3" "b", "a\xFF\xC3" "b"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(isolateOutsideText(row.text), row.shown) << row.name;
    }
}

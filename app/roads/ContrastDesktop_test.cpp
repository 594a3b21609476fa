// What a person can read on the real window, in the light, dark and desktop
// ("auto") appearances: one table of foreground and background colours taken
// from the drawn pixels. Every text on a selected session row and every
// added or removed line of a set-up diff reads at 4.5:1 or better (WCAG AA);
// a disabled control is dimmed: its drawing differs from the same control
// enabled, and its ink stands out at most 60% as much.
#include <QFile>

#include <gtest/gtest.h>

#include <sstream>

#include "app/model/Navigation.h"
#include "app/roads/WindowDesktopSupport.h"

namespace harkwell {
namespace {

using namespace testing;

constexpr double readable = 4.5;
constexpr double dimmedAtMost = 0.6;

class ContrastDesktopTest : public ::testing::TestWithParam<const char*>, protected WindowFixture {
protected:
    struct Row {
        std::string what;
        Ink ink;
        double enabledContrast = 0;  // for a disabled control: the same control enabled
    };
    std::vector<Row> table;

    std::vector<std::string> appearanceArguments() const {
        const std::string appearance = GetParam();
        if (appearance == "auto") return {};
        return {"--dev-appearance", appearance};
    }

    Ink measure(const QQuickItem* part) const { return inkIn(grab(), windowRect(part)); }

    // Every shown text under `root`, as it reads where it is drawn.
    void addTexts(const std::string& what, QQuickItem* root) {
        for (QQuickItem* text : shownTextItems(root)) {
            const QString shown = text->property("text").toString().trimmed();
            if (shown.isEmpty()) continue;
            table.push_back({what + " \"" + shown.toStdString() + "\"", measure(text)});
        }
    }

    // A disabled control (the shown item named `name`, under the shown item
    // named `under` when given): its `part` as drawn, then drawn once more
    // with the control enabled.
    void addDisabled(const std::string& what, const QString& name, const char* part = "contentItem",
                     const QString& under = {}) {
        const QString outer = under.isEmpty() ? name : under;
        ASSERT_TRUE(waitFor([&] { return item(outer) != nullptr; })) << what;
        ASSERT_TRUE(scrollIntoView(outer)) << what;
        QQuickItem* control = under.isEmpty() ? item(name) : shownItem(window, name, item(under));
        ASSERT_TRUE(control) << what;
        ASSERT_FALSE(control->isEnabled()) << what << " is not disabled here";
        QQuickItem* drawn = control->property(part).value<QQuickItem*>();
        ASSERT_TRUE(drawn) << what;
        const QImage before = grab().copy(windowRect(drawn));
        Row row{what + " (disabled)", measure(drawn)};
        control->setProperty("enabled", true);
        const QImage after = grab().copy(windowRect(drawn));
        row.enabledContrast = measure(drawn).contrast;
        control->setProperty("enabled", false);
        EXPECT_FALSE(before == after) << what << ": drawn the same disabled as enabled";
        table.push_back(row);
    }

    // The first few wholly shown lines of the review's diff of `kind`
    // ("added" or "removed").
    void addDiffLines(const QString& kind) {
        int lines = 0;
        for (QQuickItem* line : namedItems(window, "diffLine-" + kind))
            if (isShown(line) && visibleRect(line) == windowRect(line) && ++lines <= 4)
                table.push_back({kind.toStdString() + " diff line \"" + line->property("text").toString().toStdString() +
                                     "\"",
                                 measure(line)});
        EXPECT_GT(lines, 0) << "no " << kind.toStdString() << " line shown";
    }

    void check() {
        std::ostringstream figures;
        for (const Row& row : table) {
            figures << GetParam() << " | " << row.what << " | fg " << row.ink.foreground.name().toStdString() << " bg "
                    << row.ink.background.name().toStdString() << " | " << row.ink.contrast;
            if (row.enabledContrast > 0) {
                figures << " (enabled " << row.enabledContrast << ")";
                EXPECT_LE(row.ink.contrast - 1, dimmedAtMost * (row.enabledContrast - 1)) << row.what;
            } else {
                EXPECT_GE(row.ink.contrast, readable) << row.what;
            }
            figures << "\n";
        }
        std::printf("%s", figures.str().c_str());
        QFile out(QStringLiteral(HARKWELL_BINARY_DIR "/artifacts/window-desktop/contrast-%1.txt").arg(GetParam()));
        if (out.open(QIODevice::WriteOnly)) out.write(QByteArray::fromStdString(figures.str()));
    }
};

TEST_P(ContrastDesktopTest, SelectionsDiffsAndDisabledControlsAsDrawn) {
    start(appearanceArguments());

    // With nothing stored, Activity's Clear History… is disabled.
    openSection("activity");
    addDisabled("Activity: Clear History…", "clearAllHistory");

    // The tray item can only be switched off while the Island is on; no
    // update service on Linux.
    openSection("settings");
    addDisabled("Settings: Check for Updates…", "checkForUpdates");
    addDisabled("Settings: tray item switch", "switch", "indicator", "trayItemSwitch");

    // Demo sessions: every text of each selected row; the folders do not
    // exist and no terminal is known, so Reveal and Show in Terminal are off.
    app->model().exploreDemo();
    ASSERT_TRUE(waitFor([&] { return item("sessionDetail") != nullptr; }));
    const std::vector<QString> rows = sessionRows(8);
    ASSERT_EQ(rows.size(), 8u);
    for (const QString& name : rows) {
        ASSERT_TRUE(click(name));
        const std::string id = name.mid(QStringLiteral("sessionRow:").size()).toStdString();
        ASSERT_TRUE(waitFor([&] { return app->model().navigation().selectedSessionID() == id; }));
        QQuickItem* row = item(name);
        ASSERT_TRUE(row);
        addTexts("selected row " + row->property("projectLabel").toString().toStdString(), row);
    }
    addDisabled("Session: Reveal in Files", "revealButton");
    addDisabled("Session: Show in Terminal", "showInTerminal");
    app->model().exitDemo();

    // The change a set-up writes (added lines), then the removal's (removed lines).
    openSection("integrations");
    ASSERT_TRUE(click("setupAction-setUp"));
    ASSERT_TRUE(waitFor([&] { return item("diffLine-added") != nullptr; }));
    addDiffLines("added");
    ASSERT_TRUE(click("sheetButton-apply"));
    ASSERT_TRUE(click("sheetButton-done"));
    ASSERT_TRUE(click("setupAction-uninstall"));
    ASSERT_TRUE(waitFor([&] { return item("diffLine-removed") != nullptr; }));
    addDiffLines("removed");
    ASSERT_TRUE(click("sheetButton-cancel"));

    check();
}

INSTANTIATE_TEST_SUITE_P(Appearances, ContrastDesktopTest, ::testing::Values("light", "dark", "auto"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
}  // namespace harkwell

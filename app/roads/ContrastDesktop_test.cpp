// What a person can read on the real window, in the light, dark and desktop
// ("auto") appearances: one table of foreground and background colours taken
// from the drawn pixels. Every text a person reads on every screen (status
// badges, captions, notes, coverage levels, results, timeline effects, raw
// fields, selected rows, diff lines) reads at 4.5:1 or better (WCAG AA);
// a control shows its state (an unticked box, a switch that is off, the
// chosen segment) at 3:1 or better against what is around it; a disabled
// control is dimmed: its drawing differs from the same control enabled, and
// its ink stands out at most 60% as much.
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sstream>

#include "app/model/Navigation.h"
#include "app/roads/WindowDesktopSupport.h"

namespace harkwell {
namespace {

using namespace testing;

constexpr double readable = 4.5;
// What a control's state or a symbol's mark takes to be seen (WCAG's non-text contrast).
constexpr double graphic = 3.0;
constexpr double dimmedAtMost = 0.6;

class ContrastDesktopTest : public ::testing::TestWithParam<const char*>, protected WindowFixture {
protected:
    struct Row {
        std::string what;
        Ink ink;
        double enabledContrast = 0;  // for a disabled control: the same control enabled
        double minimum = readable;
    };
    std::vector<Row> table;

    std::vector<std::string> appearanceArguments() const {
        const std::string appearance = GetParam();
        if (appearance == "auto") return {};
        return {"--dev-appearance", appearance};
    }

    // As drawn in the part's own window (the main window, the tray panel).
    Ink measure(const QQuickItem* part) const { return inkIn(part->window()->grabWindow(), windowRect(part)); }

    // Every shown text under `root` that a person can read (enabled: a
    // disabled control is dimmed on purpose; all of it in view), as it reads
    // where it is drawn; how many.
    int addTexts(const std::string& what, QQuickItem* root) {
        int added = 0;
        for (QQuickItem* text : shownTextItems(root)) {
            const QString shown = text->property("text").toString().trimmed();
            if (shown.isEmpty() || !text->isEnabled() || !inView(text)) continue;
            table.push_back({what + " \"" + shown.toStdString() + "\"", measure(text)});
            ++added;
        }
        return added;
    }

    // Every text in view on the whole window (its open sheet alone while one
    // is open: the window behind it is dimmed).
    void addWindow(const std::string& what) {
        settledGlobalRect(window->contentItem());
        keep(std::string("contrast ") + GetParam() + " " + what);
        EXPECT_GT(addTexts(what, window->contentItem()), 0) << what;
    }

    // A control's `part` (the shown item named `name`'s indicator, say)
    // against the surface around it: the part and a margin of 3 pixels.
    void addControl(const std::string& what, const QString& name, const char* part) {
        ASSERT_TRUE(waitFor([&] { return item(name) != nullptr; })) << what;
        ASSERT_TRUE(scrollIntoView(name)) << what;
        QQuickItem* drawn = item(name)->property(part).value<QQuickItem*>();
        ASSERT_TRUE(drawn) << what;
        settledGlobalRect(drawn);
        table.push_back({what, inkIn(grab(), windowRect(drawn).adjusted(-3, -3, 3, 3)), 0, graphic});
    }

    // The chosen segment named `chosen` against the unchosen one named `other`:
    // their faces' colours.
    void addChosenSegment(const std::string& what, const QString& chosen, const QString& other) {
        const Ink on = face(chosen);
        const Ink off = face(other);
        ASSERT_TRUE(item(chosen) && item(chosen)->property("checked").toBool()) << what;
        ASSERT_TRUE(item(other) && !item(other)->property("checked").toBool()) << what;
        table.push_back({what, {off.background, on.background, contrastRatio(on.background, off.background)}, 0,
                         graphic});
    }

    // The first shown control named `name` whose `property` is `value`,
    // renamed `as` for the steps that follow.
    void pick(const QString& name, const char* property, bool value, const QString& as) {
        for (QQuickItem* each : namedItems(window, name))
            if (isShown(each) && each->property(property).toBool() == value) {
                each->setObjectName(as);
                return;
            }
        FAIL() << "no " << name.toStdString() << " with " << property << " " << value;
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
                EXPECT_GE(row.ink.contrast, row.minimum)
                    << row.what << ": " << row.ink.foreground.name().toStdString() << " on "
                    << row.ink.background.name().toStdString();
            }
            figures << "\n";
        }
        std::printf("%s", figures.str().c_str());
        const QString test = QString::fromStdString(::testing::UnitTest::GetInstance()->current_test_info()->name());
        QDir().mkpath(QStringLiteral(HARKWELL_BINARY_DIR "/artifacts/window-desktop"));
        QFile out(QStringLiteral(HARKWELL_BINARY_DIR "/artifacts/window-desktop/contrast-%1-%2.txt")
                      .arg(test.section('/', 0, 0), GetParam()));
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
        const std::string project = row->property("projectLabel").toString().toStdString();
        addTexts("selected row " + project, row);
        // A filled status symbol's mark (a check, a cross, "!") stands out
        // from its shape: the middle of the symbol holds both.
        QQuickItem* symbol = shownItem(window, "statusSymbol", row);
        ASSERT_TRUE(symbol);
        const QString shape = symbol->property("name").toString();
        if (shape.endsWith(".fill")) {
            const QRect whole = windowRect(symbol);
            const int inset = (whole.width() * 3 + 9) / 10;
            table.push_back({"selected row " + project + ": the mark of its " + shape.toStdString(),
                             inkIn(grab(), whole.adjusted(inset, inset, -inset, -inset)), 0, graphic});
        }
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

TEST_P(ContrastDesktopTest, EveryTextAPersonReadsAndEveryControlsStateAsDrawn) {
    // Both agents found and not set up: the checklist's rows carry their notes.
    QDir().mkpath(QString::fromStdString(home + "/.claude"));
    QDir().mkpath(QString::fromStdString(home + "/.codex"));
    start(appearanceArguments());

    chooseMenuItem("Help", "Welcome to Harkwell");
    ASSERT_TRUE(waitFor([&] { return item("checklistRow-codexCLI") != nullptr; }));
    ASSERT_TRUE(scrollIntoView("checklistRow-notifications"));
    addWindow("Welcome");

    // The coverage levels, then the set-up's result and its test event's,
    // in the sheet and on the card.
    openSection("integrations");
    ASSERT_TRUE(scrollIntoView("coverageGrid"));
    addWindow("Integrations");
    ASSERT_TRUE(click("setupAction-setUp"));
    ASSERT_TRUE(click("sheetButton-apply"));
    ASSERT_TRUE(click("sendTestEvent"));
    ASSERT_TRUE(waitFor([&] { return item("testEventResult") != nullptr; }));
    QObject* popup = openPopup("setupReviewSheet");
    QQuickItem* sheet = popup ? popup->property("contentItem").value<QQuickItem*>() : nullptr;
    ASSERT_TRUE(sheet);
    addTexts("Set-up done", sheet);
    ASSERT_TRUE(click("sheetButton-done"));
    ASSERT_TRUE(waitFor([&] { return !popupOpen("setupReviewSheet"); }));
    ASSERT_TRUE(scrollIntoView("testEventResult"));
    addWindow("Integrations, set up");

    // Demo sessions: every row but the selected one, the filters, and a
    // finished session's detail with its timeline.
    app->model().exploreDemo();
    ASSERT_TRUE(waitFor([&] { return item("sessionDetail") != nullptr; }));
    const std::vector<QString> rows = sessionRows(8);
    ASSERT_EQ(rows.size(), 8u);
    addWindow("Sessions");
    addChosenSegment("chosen status segment", "segment:all", "segment:working");
    ASSERT_TRUE(item("showTestSessions")->property("checked").toBool());
    addControl("ticked \"Show test sessions\"", "showTestSessions", "indicator");
    const std::string finished = SessionKey{Provider::codexCLI, "0199e891-0b3f-7a42-8c5d-6e2f9a1b4c83"}.storageID();
    ASSERT_TRUE(click("sessionRow:" + QString::fromStdString(finished)));
    ASSERT_TRUE(waitFor([&] { return app->model().navigation().selectedSessionID() == finished; }));
    // Its five events, newest (its finished turn) first.
    ASSERT_TRUE(waitFor([&] {
        QQuickItem* timeline = item("sessionTimeline");
        return timeline && timeline->property("count").toInt() == 5;
    }));
    QQuickItem* completed = nullptr;
    ASSERT_TRUE(waitFor([&] {
        for (QQuickItem* effect : namedItems(window, "effectText"))
            if (isShown(effect) && effect->property("text").toString() == "\u2192 Completed") completed = effect;
        return completed != nullptr;
    }));
    completed->setObjectName("completedEffect");
    ASSERT_TRUE(scrollIntoView("completedEffect"));
    addWindow("Finished session's timeline");

    openSection("activity");
    addControl("unticked \"Show diagnostic fields\"", "showDiagnosticFields", "indicator");
    ASSERT_TRUE(click("showDiagnosticFields"));
    ASSERT_TRUE(waitFor([&] { return item("diagnosticFields") != nullptr; }));
    addWindow("Activity with diagnostic fields");
    app->model().exitDemo();
    // A test event, with its test badge.
    AgentEvent test = hookEvent("test-session", EventCategory::turnCompleted, testNow - std::chrono::seconds(20));
    test.origin = EventOrigin::test;
    spool(test);
    ingest(app->model());
    ASSERT_TRUE(waitFor([&] {
        QQuickItem* list = item("activityList");
        return list && textItem(list, "TEST");
    }));
    addWindow("Activity with the test event");

    openSection("settings");
    // "--dev-appearance" leaves the stored theme, Auto, as it is.
    addChosenSegment("chosen theme", "theme-auto", "theme-light");
    addWindow("Settings");
    openSection("notifications");
    pick("switch", "checked", false, "offSwitch");
    addControl("switch that is off", "offSwitch", "indicator");
    addWindow("Notifications");
    openSection("diagnostics");
    addWindow("Diagnostics");

    check();
}

// What the pointer brings out: a row under it (its shade under every badge)
// and the tray panel, with and without the pointer on its button.
TEST_P(ContrastDesktopTest, HoveredRowsAndTheTrayPanelAsDrawn) {
    // One session in each status a row shows; the one working session an
    // hour silent is shown stale.
    const std::vector<std::pair<const char*, EventCategory>> sessions = {
        {"asking", EventCategory::attentionRequested}, {"busy", EventCategory::promptSubmitted},
        {"done", EventCategory::turnCompleted},        {"broken", EventCategory::turnFailed},
        {"stopped", EventCategory::turnInterrupted},
    };
    for (const auto& [id, category] : sessions)
        spoolAt(id, category, 60, category == EventCategory::attentionRequested
                                      ? std::optional(AttentionKind::permission) : std::nullopt);
    spoolAt("quiet", EventCategory::promptSubmitted, 3600);
    ASSERT_NO_FATAL_FAILURE(startWithTrayIcon(appearanceArguments()));
    ingest(app->model());
    openSection("overview");
    const std::vector<QString> rows = sessionRows(sessions.size() + 1);
    ASSERT_EQ(rows.size(), sessions.size() + 1);
    for (const QString& name : rows) {
        QQuickItem* row = item(name);
        ASSERT_TRUE(row);
        QObject* hover = nullptr;
        for (QObject* each : row->children())
            if (each->inherits("QQuickHoverHandler")) hover = each;
        ASSERT_TRUE(hover) << name.toStdString();
        const QPoint at = settledGlobalRect(row).center();
        windowDesktop().run({"xdotool", "mousemove", "--sync", std::to_string(at.x()), std::to_string(at.y())});
        ASSERT_TRUE(waitFor([&] { return hover->property("hovered").toBool(); })) << name.toStdString();
        settledGlobalRect(row);
        addTexts("hovered " + name.toStdString(), row);
    }
    keep(std::string("contrast ") + GetParam() + " hovered row");

    clickTrayIcon(1);
    QQuickWindow* panel = shownPanel();
    ASSERT_TRUE(panel) << "the tray panel did not open";
    // "Go to Next Waiting Agent" with its shortcut.
    QQuickItem* hint = nullptr;
    ASSERT_TRUE(waitFor([&] { return (hint = textItem(panel->contentItem(), "Ctrl+Alt+K")) && isShown(hint); }));
    settledGlobalRect(hint);
    EXPECT_GT(addTexts("tray panel", panel->contentItem()), 8);
    const QPoint at = settledGlobalRect(hint).center();
    windowDesktop().run({"xdotool", "mousemove", "--sync", std::to_string(at.x()), std::to_string(at.y())});
    QQuickItem* button = hint;
    while (button && !button->inherits("QQuickButton")) button = button->parentItem();
    ASSERT_TRUE(button);
    ASSERT_TRUE(waitFor([&] { return button->property("hovered").toBool(); }));
    settledGlobalRect(hint);
    table.push_back({"tray panel, pointer on its button: \"Ctrl+Alt+K\"", measure(hint)});
    keepScreenshot(panel, QString("contrast-%1-tray-panel").arg(GetParam()), "window-desktop");

    check();
}

INSTANTIATE_TEST_SUITE_P(Appearances, ContrastDesktopTest, ::testing::Values("light", "dark", "auto"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
}  // namespace harkwell

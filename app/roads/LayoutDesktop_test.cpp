// Where things land on the real window after real clicks: the selected
// session's header, status and explanation in view whenever the selection
// changes, no two of its controls on top of each other, its path at most
// three whole lines; the welcome screen the same on every return; the next
// step's button filled with the accent colour.
#include <QAccessible>
#include <QDir>
#include <QFile>

#include <set>

#include <gtest/gtest.h>

#include "app/model/Navigation.h"
#include "app/roads/WindowDesktopSupport.h"
#include "app/qml/types/Appearance.h"

namespace harkwell {
namespace {

using namespace testing;

class LayoutDesktopTest : public ::testing::Test, protected WindowFixture {
protected:
    void chooseWelcomeCommand() {
        chooseMenuItem("Help", "Welcome to Harkwell");
        ASSERT_TRUE(waitFor([&] { return app->model().navigation().section() == SidebarSection::welcome; }));
    }

    static std::string describe(const QRect& r) {
        return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
               std::to_string(r.height());
    }

    // Each named item is shown and all of it can be seen once the window has
    // settled.
    void expectInView(const std::vector<QString>& names, const std::string& when) {
        for (const QString& name : names) {
            QQuickItem* shown = waitForItem(name);
            ASSERT_TRUE(shown) << name.toStdString() << " " << when;
            settledGlobalRect(shown);
            EXPECT_TRUE(inView(shown)) << name.toStdString() << " " << when << ": at " << describe(windowRect(shown))
                                       << ", seen " << describe(visibleRect(shown));
        }
    }

    // No two of the items overlap.
    void expectApart(const std::vector<std::pair<std::string, QQuickItem*>>& items, const std::string& when) {
        for (size_t i = 0; i < items.size(); ++i)
            for (size_t j = i + 1; j < items.size(); ++j) {
                if (!items[i].second || !items[j].second) continue;
                const QRect a = windowRect(items[i].second);
                const QRect b = windowRect(items[j].second);
                EXPECT_FALSE(a.intersects(b)) << items[i].first << " " << describe(a) << " and " << items[j].first
                                              << " " << describe(b) << " overlap " << when;
            }
    }
};

TEST_F(LayoutDesktopTest, TheSessionDetailStartsAtItsTopWithItsControlsApart) {
    for (const char* appearance : {"light", "dark"}) {
        SCOPED_TRACE(appearance);
        start({"--dev-demo", "--dev-appearance", appearance});
        const std::vector<QString> header = {"detailProject", "detailStatus", "detailExplanation"};
        expectInView(header, "after Explore Demo Data");

        auto controlsApart = [&](const std::string& when) {
            QQuickItem* detail = item("sessionDetail");
            ASSERT_TRUE(detail);
            QQuickItem* terminal = textItem(detail, "Terminal");
            QQuickItem* notReported = textItem(
                detail, "Not reported (the agent may run in an editor, or the event came from an older helper)");
            expectApart({{"Copy Path", item("copyPathButton")},
                         {"Reveal in Files", item("revealButton")},
                         {"Terminal", terminal},
                         {"the terminal's text", notReported},
                         {"Show in Terminal", item("showInTerminal")}},
                        when);
        };
        controlsApart("after Explore Demo Data");

        const std::vector<QString> rows = sessionRows(8);
        ASSERT_EQ(rows.size(), 8u);
        for (const QString& row : rows) {
            ASSERT_TRUE(click(row));
            const std::string when = "after selecting " + row.toStdString();
            ASSERT_TRUE(waitFor([&] {
                return "sessionRow:" + QString::fromStdString(app->model().navigation().selectedSessionID().value_or("")) == row;
            }));
            expectInView(header, when);
            controlsApart(when);
        }

        openSection("activity");
        openSection("overview");
        expectInView(header, "after Activity, then Sessions");
        controlsApart("after Activity, then Sessions");

        // Scrolled by the user, the detail stays where it was put, also when
        // its header changes height (a narrower window wraps its texts).
        QQuickItem* timeline = waitForItem("sessionTimeline");
        ASSERT_TRUE(timeline);
        const QPoint over = settledGlobalRect(timeline).center();
        windowDesktop().run({"xdotool", "mousemove", std::to_string(over.x()), std::to_string(over.y()), "click",
                             "--repeat", "3", "5"});
        auto scrolled = [&] {
            return timeline->property("contentY").toDouble() > timeline->property("originY").toDouble() + 20;
        };
        ASSERT_TRUE(waitFor(scrolled)) << "the wheel did not scroll the detail";
        ASSERT_TRUE(resize(window->minimumWidth(), window->height()));
        settledGlobalRect(timeline);
        EXPECT_TRUE(scrolled()) << "the detail jumped back to its top";
        app.reset();
    }
}

TEST_F(LayoutDesktopTest, AtTheMinimumWidthTheTimelinesTextsWrapWhole) {
    start({"--dev-demo"});
    ASSERT_TRUE(resize(window->minimumWidth(), window->height()));
    // Every text of the timeline rows the list shows (event type, details,
    // category line and effect; scrolled wholly into view, top to bottom),
    // in the session detail and in the activity list: drawn whole inside its
    // row, on as many lines as it takes, never cut or elided.
    auto expectWhole = [&](const std::string& where) {
        settledGlobalRect(window->contentItem());
        keep("timeline at the minimum width " + where);
        for (const char* name : {"eventTypeText", "detailText", "effectText", "categoryLine"}) {
            int checked = 0;
            for (QQuickItem* text : namedItems(window, name)) {
                const QRect whole = windowRect(text);
                const QRect seen = visibleRect(text);
                if (!isShown(text) || seen.top() != whole.top() || seen.bottom() != whole.bottom()) continue;
                const QQuickItem* row = text->parentItem();
                while (row && row->objectName() != "timelineRow") row = row->parentItem();
                ASSERT_TRUE(row);
                ++checked;
                const std::string shown = text->property("text").toString().toStdString() + " " + where;
                EXPECT_FALSE(text->property("truncated").toBool()) << shown << " is elided";
                EXPECT_LE(text->property("contentWidth").toDouble(), text->width() + 0.5)
                    << shown << " is cut: drawn " << text->property("contentWidth").toDouble() << " wide in "
                    << text->width();
                EXPECT_LE(text->property("contentHeight").toDouble(), text->height() + 0.5) << shown;
                EXPECT_EQ(seen, whole) << shown << " is cut by the list";
                EXPECT_LE(whole.right(), windowRect(row).right()) << shown << " leaves its row";
            }
            EXPECT_GE(checked, 2) << name << " " << where;
        }
    };
    ASSERT_TRUE(waitFor([&] {
        QQuickItem* timeline = item("sessionTimeline");
        return timeline && timeline->property("count").toInt() > 0;
    }));
    QQuickItem* timeline = item("sessionTimeline");
    // Down to the timeline's rows, to where the list comes to rest.
    const double top = timeline->property("contentY").toDouble();
    const QPoint over = settledGlobalRect(timeline).center();
    windowDesktop().run({"xdotool", "mousemove", std::to_string(over.x()), std::to_string(over.y()), "click",
                         "--repeat", "15", "5"});
    ASSERT_TRUE(waitFor([&] { return timeline->property("contentY").toDouble() > top; }));
    // The rows scroll with the list's content item.
    settledGlobalRect(timeline->property("contentItem").value<QQuickItem*>());
    expectWhole("in the session detail");
    openSection("activity");
    expectWhole("in the activity list");
}

// An agent's words are single words as long as it likes: an MCP tool name of
// 64 characters (92 from Codex), an event name, an end reason, a session
// identifier, a folder; a path in an error as long. From the window's minimum
// width to a wide one, every text of the Sessions screen that quotes one is
// drawn whole inside its pane, left of the detail's scroll bar: on as many
// lines as it takes, a word that has no room broken inside itself.
TEST_F(LayoutDesktopTest, AnAgentsLongWordsWrapInsideTheirPane) {
    const std::string tool64 = longName("mcp__github_enterprise__create_pull_request_review_comment", 64);
    const std::string tool92 = longName("mcp__internal_documentation_search__find_related_design_documents", 92);
    const std::string type60 = longName("SubagentToolApprovalRequestedWithAnUnusuallyLongName", 60);
    const std::string reason64 = longName("terminated_by_the_supervising_process_after_its_budget", 64);
    const std::string codexID = longName("0199e8a2-41c7-7d35-9a6e-3f1b8c2d5e70-resumed-from-an-earlier-rollout", 90);
    const std::string folder = longName("a-project-folder-whose-name-goes-on-and-on", 120);
    ASSERT_EQ(tool64.size(), 64u);
    ASSERT_EQ(tool92.size(), 92u);

    // The data folder as deep as a person may keep it, its logs folder a
    // link: the error strip quotes the whole path.
    paths = HarkwellPaths{dir.filePath(QString::fromStdString("data/" + longName("a-data-folder", 160))).toStdString()};
    QDir().mkpath(dir.filePath("elsewhere"));
    QDir().mkpath(QString::fromStdString(paths.home));
    ASSERT_TRUE(QFile::link(dir.filePath("elsewhere"), QString::fromStdString(paths.logsDirectory())));

    // A Claude Code session waiting on a permission for the 64-character tool.
    AgentEvent asks = hookEvent("asks", EventCategory::attentionRequested, testNow - std::chrono::seconds(120),
                                AttentionKind::permission);
    asks.eventType = "PermissionRequest";
    asks.detail.toolName = tool64;
    asks.cwd = "/work/" + folder;
    spool(asks);
    // A Codex session with a long identifier, waiting on the 92-character
    // tool after an event whose name is as long.
    AgentEvent codex = hookEvent(codexID, EventCategory::attentionRequested, testNow - std::chrono::seconds(90),
                                 AttentionKind::permission);
    codex.provider = Provider::codexCLI;
    codex.eventType = type60;
    codex.detail.toolName = tool92;
    spool(codex);
    // A session that ended for a long reason.
    AgentEvent started = hookEvent("ended", EventCategory::sessionStarted, testNow - std::chrono::seconds(80));
    AgentEvent ended = hookEvent("ended", EventCategory::sessionEnded, testNow - std::chrono::seconds(60));
    ended.eventType = "SessionEnd";
    ended.detail.endReason = reason64;
    spool(started);
    spool(ended);

    start();
    const int defaultWidth = window->width();
    ingest(app->model());

    // Each text, the long word it shows whole, and the session selected
    // while it is looked at.
    struct Shown {
        QString name;
        std::string word;
        SessionKey session;
    };
    const SessionKey claude{Provider::claudeCode, "asks"};
    const SessionKey codexKey{Provider::codexCLI, codexID};
    const SessionKey end{Provider::claudeCode, "ended"};
    const std::vector<Shown> table = {
        {"errorStrip", paths.logsDirectory(), claude},
        {"detailProject", folder, claude},
        {"detailExplanation", tool64, claude},
        {"detailExplanation", tool92, codexKey},
        {"factSessionID", codexID, codexKey},
        {"factLastEvent", type60, codexKey},
        {"detailExplanation", reason64, end},
        {"factSessionState", reason64, end},
    };

    for (const int width : {window->minimumWidth(), defaultWidth, 1260}) {
        const std::string at = "at width " + std::to_string(width);
        ASSERT_TRUE(resize(width, window->height()));
        for (size_t index = 0; index < table.size(); ++index) {
            const Shown& shown = table[index];
            ASSERT_TRUE(click("sessionRow:" + QString::fromStdString(shown.session.storageID())));
            ASSERT_TRUE(waitFor([&] {
                return app->model().navigation().selectedSessionID() == std::optional(shown.session.storageID());
            }));
            const std::string what = shown.name.toStdString() + " of " + shown.session.storageID() + " " + at;
            QQuickItem* named = waitForItem(shown.name);
            ASSERT_TRUE(named) << what;
            ASSERT_TRUE(scrollIntoView(shown.name)) << what;
            named = item(shown.name);
            settledGlobalRect(named);
            keep("long words " + std::to_string(index) + " " + shown.name.toStdString() + " " + at);

            // The pane the text lies in: the detail left of its scroll bar,
            // or the whole screen for the strip above it.
            QRect pane = windowRect(item("overviewView"));
            if (QQuickItem* timeline = item("sessionTimeline"); timeline && timeline->isAncestorOf(named)) {
                pane = windowRect(timeline);
                bool bar = false;
                for (QQuickItem* each : timeline->childItems())
                    if (each->inherits("QQuickScrollBar") && isShown(each)) {
                        pane.setRight(windowRect(each).left() - 1);
                        bar = true;
                    }
                EXPECT_TRUE(bar) << what << ": the detail shows no scroll bar";
            }
            QString drawn;
            for (QQuickItem* text : shownTextItems(named)) {
                const std::string value = text->property("text").toString().toStdString();
                const std::string about = what + ": \"" + value + "\"";
                const QRect r = windowRect(text);
                drawn += text->property("text").toString();
                EXPECT_FALSE(text->property("truncated").toBool()) << about << " is elided";
                EXPECT_LE(text->property("contentWidth").toDouble(), text->width() + 0.5)
                    << about << " is cut: drawn " << text->property("contentWidth").toDouble() << " wide in "
                    << text->width();
                EXPECT_LE(text->property("contentHeight").toDouble(), text->height() + 0.5) << about << " is cut";
                EXPECT_TRUE(pane.contains(r)) << about << " at " << describe(r) << " leaves its pane " << describe(pane);
                EXPECT_EQ(visibleRect(text), r) << about << " is cut by the list";
            }
            EXPECT_TRUE(drawn.contains(QString::fromStdString(shown.word))) << what << " shows \"" << drawn.toStdString()
                                                                            << "\", not " << shown.word;
        }
    }
}

// Agents' tool names are single words as long as 64 characters (MCP tools
// are named mcp__SERVER__TOOL), a hook event name is whatever the agent sends
// and a folder name can be as long: in the session timeline and the activity
// list, at the window's minimum and default widths, every row keeps its time,
// date and effect inside itself and its pane, and its event type and details
// are drawn whole, broken inside a word that has no room, and named whole to
// assistive technology.
TEST_F(LayoutDesktopTest, LongNamesLeaveEachRowsTimeDateAndEffectInsideIt) {
    const std::string tool31 = "mcp__github__merge_pull_request";
    const std::string tool64 = longName("mcp__github_enterprise__create_pull_request_review_comment", 64);
    const std::string tool120 = longName("mcp__internal_documentation_search__find_related_design_documents", 120);
    const std::string type60 = longName("SubagentToolApprovalRequestedWithAnUnusuallyLongName", 60);
    ASSERT_EQ(tool31.size(), 31u);
    const std::string label = longName("a-project-folder-whose-name-goes-on-and-on", 120);

    std::vector<AgentEvent> events;
    auto add = [&](EventCategory category, int secondsAgo, const std::string& type,
                   std::optional<std::string> tool = std::nullopt) {
        AgentEvent e = hookEvent("long-names", category, testNow - std::chrono::seconds(secondsAgo));
        e.eventType = type;
        e.detail.toolName = std::move(tool);
        if (category == EventCategory::attentionRequested) e.attention = AttentionKind::permission;
        events.push_back(e);
    };
    add(EventCategory::promptSubmitted, 100, "UserPromptSubmit");
    add(EventCategory::attentionRequested, 90, "PermissionRequest", tool31);
    add(EventCategory::activity, 80, "PostToolUse", tool64);
    add(EventCategory::activity, 70, "PostToolUse", tool120);
    add(EventCategory::unrecognized, 60, type60);
    for (const AgentEvent& e : events) spool(e);
    AgentEvent labelled = hookEvent("long-label", EventCategory::promptSubmitted, testNow - std::chrono::seconds(50));
    labelled.cwd = "/work/" + label;
    spool(labelled);
    const std::set<std::string> longTexts = {tool31, tool64, tool120, type60};

    start();
    const int defaultWidth = window->width();
    ingest(app->model());
    ASSERT_TRUE(click("sessionRow:" + QString::fromStdString(SessionKey{Provider::claudeCode, "long-names"}.storageID())));

    // Every row of `listName` whose name starts with `rowPrefix`, scrolled
    // through with the wheel from the list's top: the `pinned` texts are
    // drawn whole inside their row and the list's pane, and each long name
    // is drawn whole in its row and spoken whole.
    auto checkRows = [&](const QString& listName, const QString& rowPrefix, const std::vector<QString>& pinned,
                         const std::string& where) {
        QQuickItem* list = waitForItem(listName);
        ASSERT_TRUE(list);
        ASSERT_TRUE(waitFor([&] { return list->property("count").toInt() >= 5; })) << where;
        list->setProperty("contentY", list->property("originY"));
        std::set<std::string> seenLong;
        int rowsChecked = 0;
        for (int step = 0; step < 40; ++step) {
            const QRect pane = settledGlobalRect(list);
            settledGlobalRect(list->property("contentItem").value<QQuickItem*>());
            keep("long names " + where + " " + std::to_string(step));
            for (QQuickItem* row : sceneItems(window)) {
                if (!row->objectName().startsWith(rowPrefix) || !isShown(row)) continue;
                const QRect whole = windowRect(row);
                if (visibleRect(row) != whole) continue;  // partly scrolled away
                ++rowsChecked;
                const QRect paneRect = windowRect(list);
                EXPECT_GE(whole.left(), paneRect.left()) << where;
                EXPECT_LE(whole.right(), paneRect.right()) << where << ": the row is wider than its pane";
                for (const QString& name : pinned) {
                    QQuickItem* text = shownItem(window, name, row);
                    ASSERT_TRUE(text) << name.toStdString() << " " << where;
                    const QRect r = windowRect(text);
                    const std::string shown = name.toStdString() + " \"" + text->property("text").toString().toStdString() +
                                              "\" " + where + " at " + describe(r) + " in row " + describe(whole);
                    EXPECT_TRUE(whole.contains(r)) << shown;
                    EXPECT_TRUE(paneRect.contains(r)) << shown << ", pane " << describe(paneRect);
                    EXPECT_LE(text->property("contentWidth").toDouble(), text->width() + 0.5) << shown << " is cut";
                }
                for (const char* name : {"eventTypeText", "detailText"}) {
                    QQuickItem* text = shownItem(window, name, row);
                    if (!text) continue;
                    const std::string value = text->property("text").toString().toStdString();
                    const std::string shown = std::string(name) + " \"" + value + "\" " + where;
                    EXPECT_FALSE(text->property("truncated").toBool()) << shown << " is elided";
                    EXPECT_LE(text->property("contentWidth").toDouble(), text->width() + 0.5) << shown << " is cut";
                    EXPECT_LE(text->property("contentHeight").toDouble(), text->height() + 0.5) << shown << " is cut";
                    EXPECT_TRUE(whole.contains(windowRect(text))) << shown << " leaves its row";
                    if (!longTexts.count(value)) continue;
                    seenLong.insert(value);
                    const QQuickItem* timelineRow = text;
                    while (timelineRow && timelineRow->objectName() != "timelineRow") timelineRow = timelineRow->parentItem();
                    ASSERT_TRUE(timelineRow);
                    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(const_cast<QQuickItem*>(timelineRow));
                    ASSERT_TRUE(spoken);
                    EXPECT_TRUE(spoken->text(QAccessible::Name).contains(QString::fromStdString(value)))
                        << shown << " spoken as \"" << spoken->text(QAccessible::Name).toStdString() << "\"";
                }
            }
            if (list->property("atYEnd").toBool()) break;
            const QPoint over = pane.center();
            const double before = list->property("contentY").toDouble();
            windowDesktop().run({"xdotool", "mousemove", std::to_string(over.x()), std::to_string(over.y()), "click", "5"});
            waitFor([&] { return list->property("contentY").toDouble() != before; }, 2000);
        }
        EXPECT_GE(rowsChecked, 5) << where;
        EXPECT_EQ(seenLong, longTexts) << where;
    };

    for (const int width : {window->minimumWidth(), defaultWidth}) {
        const std::string at = "at width " + std::to_string(width);
        ASSERT_TRUE(resize(width, window->height()));
        openSection("overview");
        checkRows("sessionTimeline", "timelineRow", {"timeText", "effectText"}, "in the session timeline " + at);
        openSection("activity");
        checkRows("activityList", "activityRow:", {"timeText", "effectText", "activityDate", "activityFolder"},
                  "in the activity list " + at);
    }
}

TEST_F(LayoutDesktopTest, ALongPathShowsAtMostThreeWholeLines) {
    std::string folder = "/work";
    while (folder.size() < 400) folder += "/a-rather-long-folder-name";
    AgentEvent event = hookEvent("deep", EventCategory::promptSubmitted, testNow - std::chrono::seconds(30));
    event.cwd = folder + "/project";
    spool(event);
    start({"--dev-select-first-session"});
    ingest(app->model());
    ASSERT_TRUE(click("sessionRow:" + QString::fromStdString(SessionKey{Provider::claudeCode, "deep"}.storageID())));
    QQuickItem* path = waitForItem("factPath");
    ASSERT_TRUE(path);
    settledGlobalRect(path);
    keep("long-path");
    const std::vector<QQuickItem*> texts = shownTextItems(path);
    ASSERT_FALSE(texts.empty());
    for (QQuickItem* text : texts) {
        EXPECT_LE(text->property("lineCount").toInt(), 3);
        // Nothing of it is cut off: no line drawn in part.
        EXPECT_LE(text->property("contentHeight").toDouble(), text->height() + 0.5)
            << "drawn " << text->property("contentHeight").toDouble() << " high in " << text->height();
        EXPECT_EQ(visibleRect(text), windowRect(text));
        EXPECT_LE(text->height(), 3 * QFontMetricsF(text->property("font").value<QFont>()).lineSpacing() + 1);
    }
}

TEST_F(LayoutDesktopTest, TheWelcomeScreenKeepsItsLayoutOnEveryReturn) {
    // First no agent at all, then both agents' folders (each row offers Set Up).
    for (const bool agents : {false, true}) {
        SCOPED_TRACE(agents ? "both agents to set up" : "no agent found");
        if (agents) {
            QDir().mkpath(QString::fromStdString(home + "/.claude"));
            QDir().mkpath(QString::fromStdString(home + "/.codex"));
        }
        start({}, "");
        for (int visit = 1; visit <= 6; ++visit) {
            const std::string when = "on return " + std::to_string(visit);
            chooseWelcomeCommand();
            expectInView({"welcomeHeader", "benefitTiles", "checklistHeading", "checklistRow-claudeCode",
                          "checklistRow-codexCLI", "checklistRow-notifications"},
                         when);
            QQuickItem* tiles = item("benefitTiles");
            QQuickItem* heading = item("checklistHeading");
            ASSERT_TRUE(tiles && heading);
            // The content's spacing (24) between the tiles and the checklist, no gap.
            EXPECT_LE(windowRect(heading).top() - windowRect(tiles).bottom(), 24 + 2) << when;
            std::vector<std::pair<std::string, QQuickItem*>> parts;
            for (const char* row : {"checklistRow-claudeCode", "checklistRow-codexCLI", "checklistRow-notifications"})
                parts.push_back({row, item(row)});
            int divider = 0;
            for (QQuickItem* line : namedItems(window, "checklistDivider"))
                if (isShown(line)) parts.push_back({"divider " + std::to_string(++divider), line});
            EXPECT_EQ(divider, 2) << when;
            expectApart(parts, when);
            openSection(visit % 2 ? "overview" : "activity");
        }
        app.reset();
    }
}

TEST_F(LayoutDesktopTest, TheNextStepIsAFilledAccentButtonAndTheOthersAreNot) {
    QDir().mkpath(QString::fromStdString(home + "/.claude"));
    QDir().mkpath(QString::fromStdString(home + "/.codex"));
    start({}, "");
    ASSERT_TRUE(waitFor([&] { return item("checklistRow-codexCLI") && shownItem(window, "checklistAction", item("checklistRow-codexCLI")); }));
    const QColor fill = app->appearance().selectionFill();
    auto filled = [&](const Ink& ink) {
        return contrastRatio(ink.background, fill) < 1.2 && ink.contrast >= 4.5;
    };
    QQuickItem* next = shownItem(window, "checklistAction", item("checklistRow-claudeCode"));
    QQuickItem* other = shownItem(window, "checklistAction", item("checklistRow-codexCLI"));
    ASSERT_TRUE(next && other);
    next->setObjectName("nextStepAction");
    other->setObjectName("otherAction");
    const Ink nextFace = face("nextStepAction");
    const Ink otherFace = face("otherAction");
    EXPECT_TRUE(filled(nextFace)) << "next step drawn on " << nextFace.background.name().toStdString()
                                  << ", title at " << nextFace.contrast;
    EXPECT_FALSE(filled(otherFace)) << "a later step drawn on " << otherFace.background.name().toStdString();

    openSection("integrations");
    const Ink setUp = face("setupAction-setUp");
    EXPECT_TRUE(filled(setUp)) << "Set Up… drawn on " << setUp.background.name().toStdString() << ", title at "
                               << setUp.contrast;
}


}  // namespace
}  // namespace harkwell

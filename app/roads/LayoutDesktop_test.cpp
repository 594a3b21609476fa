// Where things land on the real window after real clicks: the selected
// session's header, status and explanation in view whenever the selection
// changes, no two of its controls on top of each other, its path at most
// three whole lines; the welcome screen the same on every return; the next
// step's button filled with the accent colour.
#include <QAccessible>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "app/model/Navigation.h"
#include "app/roads/WindowDesktopSupport.h"
#include "app/qml/types/Appearance.h"

namespace harkwell {
namespace {

using namespace testing;

// `name` run on with numbered parts to `length` characters, as agents name
// MCP tools, events and folders.
std::string longName(std::string name, size_t length) {
    for (int part = 0; name.size() < length; ++part) name += "_part" + std::to_string(part);
    return name.substr(0, length);
}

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


// The rows a list builds while the test drives it, how many of them still
// exist, and those whose height changed after the list had placed them at
// an unchanged width. A list lays its rows out again whenever one of them
// changes height; a row that only reaches its height after the list placed
// it, at the top edge of the list's cache, was dropped and built again
// without end, inside one layout pass that never came back to the event
// loop, where nothing of the test would run again. So past `limit` rows in
// one step the census ends the test itself, saying so, instead of leaving it
// hung.
class RowCensus {
public:
    RowCensus(QQuickItem* list, const char* rowType, int limit)
        : list_(list), content_(list->property("contentItem").value<QQuickItem*>()), rowType_(rowType), limit_(limit) {
        QObject::connect(content_, &QQuickItem::childrenChanged, &receiver_, [this] { look(); });
        look();
    }

    void startStep(const std::string& step) {
        look();
        step_ = step;
        builtInStep_ = 0;
        lateHeights_.clear();
    }
    int builtInStep() const { return builtInStep_; }
    int alive() const { return static_cast<int>(rows_.size()); }
    const std::vector<std::string>& lateHeights() const { return lateHeights_; }

    // The smallest height of the rows the list shows now.
    double smallestHeight() const {
        double smallest = std::numeric_limits<double>::max();
        for (QQuickItem* child : content_->childItems())
            if (isRow(child)) smallest = std::min(smallest, std::max(1.0, child->height()));
        return smallest;
    }

private:
    // A row's width and height where the list first placed it; the list
    // measured it just before. A new width changes a row's height anyway:
    // the row is then no longer watched.
    struct Placed {
        double width = 0;
        double height = 0;
        bool watched = false;
        bool placed = false;
        double listWidth = 0;  // when the list made the row
    };

    bool isRow(const QObject* item) const { return QByteArray(item->metaObject()->className()).startsWith(rowType_); }

    void look() {
        for (QQuickItem* child : content_->childItems()) {
            if (!isRow(child) || rows_.count(child)) continue;
            rows_[child] = {.listWidth = list_->width()};
            ++builtInStep_;
            QObject::connect(child, &QQuickItem::yChanged, &receiver_, [this, child] {
                Placed& first = rows_[child];
                if (!first.placed) first = {child->width(), child->height(), true, true, first.listWidth};
            });
            // Given a new width by the list's own before the list placed it,
            // the row passes through the heights its texts take one after
            // another: not what the list measured.
            QObject::connect(child, &QQuickItem::widthChanged, &receiver_, [this, child] {
                Placed& first = rows_[child];
                if (!first.placed && list_->width() != first.listWidth) first.placed = true;
            });
            QObject::connect(child, &QQuickItem::heightChanged, &receiver_, [this, child] {
                Placed& first = rows_[child];
                // The list moves a row as its height changes; then it was
                // placed at that height.
                if (!first.watched || child->height() == first.height) return;
                first.watched = false;
                if (child->width() == first.width && lateHeights_.size() < 10)
                    lateHeights_.push_back(child->objectName().toStdString() + " (" +
                                           child->property("eventType").toString().toStdString() + ") placed " +
                                           std::to_string(qRound(first.height)) + " high, then " +
                                           std::to_string(qRound(child->height())) + " at its width of " +
                                           std::to_string(qRound(child->width())));
            });
            QObject::connect(child, &QObject::destroyed, &receiver_, [this, child] { rows_.erase(child); });
            if (builtInStep_ > limit_) {
                std::fprintf(stderr,
                             "%s: the list's layout pass did not end: it built %d %s rows in one step (%s), %zu "
                             "of them not yet freed\n",
                             ::testing::UnitTest::GetInstance()->current_test_info()->name(), builtInStep_,
                             rowType_.constData(), step_.c_str(), rows_.size());
                std::fflush(stderr);
                std::_Exit(1);
            }
        }
    }

    QQuickItem* list_;
    QQuickItem* content_;
    QByteArray rowType_;
    int limit_;
    QObject receiver_;
    std::map<const QObject*, Placed> rows_;
    std::string step_;
    int builtInStep_ = 0;
    std::vector<std::string> lateHeights_;
};

// What agents really send (MCP tool names of 31 to 120 characters, a long
// hook event name, folder names of 70 and more characters, events a few
// tenths of a second apart) in the activity list and the session timeline,
// resized between the minimum, default and a large size and scrolled with
// the wheel to the end and back: each layout pass ends, the window draws
// each resize and each turn of the wheel, the rows a list builds stay within
// what fits in its view and cache, and every row has its height when the
// list places it. A row that only grew after it was placed, at the top edge
// of the list's cache, was dropped and made again there without end.
TEST_F(LayoutDesktopTest, LongTextsLeaveEveryResizeAndScrollOfTheListsBounded) {
    const std::string tool31 = "mcp__github__merge_pull_request";
    const std::string tool45 = longName("mcp__linear__create_issue_with_labels", 45);
    const std::string tool64 = longName("mcp__github_enterprise__create_pull_request_review_comment", 64);
    const std::string tool92 = longName("mcp__review__resolve_review_threads_and_checks", 92);
    const std::string tool120 = longName("mcp__internal_documentation_search__find_related_design_documents", 120);
    const std::string type60 = longName("SubagentToolApprovalRequestedWithAnUnusuallyLongName", 60);
    const std::string folder1 = "/work/" + longName("a-project-folder-whose-name-goes-on-and-on-and-on", 72);
    const std::string folder2 = "/work/" + longName("another-very-long-project-folder-name-for-testing", 75);

    int tenthsAgo = 300;
    auto add = [&](Provider provider, const std::string& session, const std::string& cwd, EventCategory category,
                   const std::string& type, std::optional<std::string> tool = std::nullopt,
                   EventOrigin origin = EventOrigin::live) {
        AgentEvent e = hookEvent(session, category, testNow - std::chrono::milliseconds(100 * tenthsAgo), std::nullopt,
                                 origin);
        e.provider = provider;
        e.cwd = cwd;
        e.eventType = type;
        e.detail.toolName = std::move(tool);
        if (category == EventCategory::attentionRequested) e.attention = AttentionKind::permission;
        spool(e);
        tenthsAgo -= 3;
    };
    const Provider claude = Provider::claudeCode;
    const Provider codex = Provider::codexCLI;
    using C = EventCategory;
    add(claude, "bash", "/work/app", C::promptSubmitted, "UserPromptSubmit");
    add(claude, "bash", "/work/app", C::activity, "PreToolUse", "Bash");
    add(claude, "bash", "/work/app", C::activity, "PostToolUse", "Bash");
    add(claude, "read", "/work/lib", C::activity, "PostToolUse", "Read");
    add(claude, "long", folder1, C::promptSubmitted, "UserPromptSubmit");
    add(claude, "long", folder1, C::attentionRequested, "PermissionRequest", tool31);
    add(claude, "long", folder1, C::activity, "PostToolUse", tool31);
    add(claude, "long", folder1, C::attentionRequested, "PermissionRequest", tool64);
    add(claude, "long", folder1, C::activity, "PostToolUse", tool64);
    add(codex, "long-test", folder2, C::promptSubmitted, "UserPromptSubmit", std::nullopt, EventOrigin::test);
    add(codex, "long-test", folder2, C::attentionRequested, "PermissionRequest", tool92, EventOrigin::test);
    add(codex, "long-test", folder2, C::activity, "PostToolUse", tool92, EventOrigin::test);
    add(codex, "long-test", folder2, C::activity, "PostToolUse", tool45, EventOrigin::test);
    add(claude, "long", folder1, C::activity, "PostToolUse", tool120);
    add(claude, "long", folder1, C::attentionRequested, "PermissionRequest", tool120);
    add(claude, "long", folder1, C::unrecognized, type60);
    {
        AgentEvent prompt = hookEvent("long", C::attentionRequested,
                                      testNow - std::chrono::milliseconds(100 * tenthsAgo), AttentionKind::permission);
        prompt.cwd = folder1;
        prompt.detail.notificationType = "permission_prompt";
        spool(prompt);
        tenthsAgo -= 3;
    }
    add(codex, "svc", "/work/svc", C::promptSubmitted, "UserPromptSubmit");
    add(codex, "svc", "/work/svc", C::attentionRequested, "PermissionRequest", tool92);
    add(codex, "svc", "/work/svc", C::activity, "PostToolUse", tool120);
    add(claude, "read", "/work/lib", C::activity, "PostToolUse", tool45);
    add(claude, "bash", "/work/app", C::turnCompleted, "Stop");
    add(codex, "svc", "/work/svc", C::activity, "PostToolUse", "Bash");
    add(claude, "long", folder1, C::activity, "PostToolUse", tool64);

    start();
    const int defaultWidth = window->width();
    const int defaultHeight = window->height();
    const int minimumWidth = window->minimumWidth();
    const int minimumHeight = window->minimumHeight();
    ingest(app->model());
    ASSERT_TRUE(click("sessionRow:" + QString::fromStdString(SessionKey{claude, "long"}.storageID())));

    int frames = 0;
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { ++frames; });
    auto drawn = [&](int before, const std::string& what) {
        EXPECT_TRUE(waitFor([&] { return frames > before; })) << "the window drew nothing " << what;
    };

    // The wheel turned over the list a few clicks at a time, quickly, as a
    // person scrolls, until the list reaches its end or its top.
    auto scroll = [&](QQuickItem* list, RowCensus& census, bool down, const std::string& step) {
        const char* end = down ? "atYEnd" : "atYBeginning";
        const QPoint over = settledGlobalRect(list).center();
        const double cache = list->property("cacheBuffer").toDouble();
        int turns = 0;
        for (; turns < 40 && !list->property(end).toBool(); ++turns) {
            const double before = list->property("contentY").toDouble();
            const int framesBefore = frames;
            windowDesktop().run({"xdotool", "mousemove", std::to_string(over.x()), std::to_string(over.y()), "click",
                                 "--repeat", "3", "--delay", "15", down ? "5" : "4"});
            ASSERT_TRUE(waitFor([&] {
                return list->property("contentY").toDouble() != before && !list->property("moving").toBool();
            })) << "the list did not move " << step;
            drawn(framesBefore, step + " after a turn of the wheel");
            // At most the rows that fit in the view and its cache at the
            // smallest row height, the list's current row and one at each end.
            const int fit = static_cast<int>(std::ceil((list->height() + 2 * cache) / census.smallestHeight())) + 3;
            EXPECT_LE(census.alive(), fit) << step;
        }
        EXPECT_TRUE(list->property(end).toBool()) << step << ": not at the list's " << (down ? "end" : "top");
    };

    struct Step {
        int width;
        int height;
        bool down;
    };
    const std::vector<Step> steps = {
        {defaultWidth, defaultHeight, true}, {minimumWidth, minimumHeight, false}, {minimumWidth, minimumHeight, true},
        {defaultWidth, defaultHeight, false}, {1260, 800, true}, {minimumWidth, minimumHeight, false},
    };
    struct ListUnder {
        QString section;
        QString list;
        const char* rowType;
        bool withFields = false;  // the activity rows' raw fields shown
    };
    for (const ListUnder& under : {ListUnder{"activity", "activityList", "ActivityRow"},
                                   ListUnder{"activity", "activityList", "ActivityRow", true},
                                   ListUnder{"overview", "sessionTimeline", "TimelineRow"}}) {
        openSection(under.section);
        if (under.withFields) {
            ASSERT_TRUE(click("showDiagnosticFields"));
            ASSERT_TRUE(waitFor([&] { return item("diagnosticFields") != nullptr; }));
        }
        QQuickItem* list = waitForItem(under.list);
        ASSERT_TRUE(list);
        ASSERT_TRUE(waitFor([&] { return list->property("count").toInt() >= 10; }));
        const int count = list->property("count").toInt();
        RowCensus census(list, under.rowType, 40 * count);
        for (const Step& s : steps) {
            const std::string step = under.list.toStdString() + (under.withFields ? " with its raw fields" : "") +
                                     " at " + std::to_string(s.width) + "x" + std::to_string(s.height) +
                                     (s.down ? ", down" : ", up");
            SCOPED_TRACE(step);
            census.startStep(step);
            const int framesBefore = frames;
            const bool resized = window->width() != s.width || window->height() != s.height;
            ASSERT_TRUE(resize(s.width, s.height));
            if (resized) drawn(framesBefore, "after the resize to " + step);
            scroll(list, census, s.down, step);
            keep("bounded " + step);
            // Each row made at most once a step, give or take the rows at the cache's edges.
            EXPECT_LE(census.builtInStep(), count + 4) << step;
            std::string late;
            for (const std::string& row : census.lateHeights()) late += "\n  " + row;
            EXPECT_TRUE(census.lateHeights().empty()) << "rows that changed height after the list placed them:" << late;
        }
    }
}

}  // namespace
}  // namespace harkwell

// Where things land on the real window after real clicks: the selected
// session's header, status and explanation in view whenever the selection
// changes, no two of its controls on top of each other, its path at most
// three whole lines; the welcome screen the same on every return; the next
// step's button filled with the accent colour.
#include <QDir>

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

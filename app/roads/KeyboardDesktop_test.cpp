// The main window from the keyboard, with real keys typed through the X
// server: Tab reaches the sidebar and the session list, whose arrow keys
// then choose; wherever the focus is, it is drawn; a control that takes the
// focus below the fold is scrolled into view; and closing a sheet or dialog
// gives the focus back to the button that opened it, drawn there.
#include <gtest/gtest.h>

#include <set>

#include "app/model/IntegrationTestSupport.h"
#include "app/model/Navigation.h"
#include "app/model/Sessions.h"
#include "app/roads/WindowDesktopSupport.h"

namespace harkwell {
namespace {

using namespace testing;

class KeyboardDesktopTest : public ::testing::Test, protected WindowFixture {
protected:
    QString focusName() const {
        const QQuickItem* focused = window->activeFocusItem();
        return focused ? focused->objectName() : QString();
    }

    // Whether the focus is on the item named `name` or inside it (a list
    // gives it to its current row).
    bool focusWithin(const QString& name) const {
        for (const QQuickItem* up = window->activeFocusItem(); up; up = up->parentItem())
            if (up->objectName() == name) return true;
        return false;
    }

    // Presses Tab until the item named `name` has the focus; false (with
    // the names passed on the way in `passed`) when it never comes.
    bool tabTo(const QString& name) {
        passed.clear();
        for (int presses = 0; presses < 80; ++presses) {
            if (focusWithin(name)) return true;
            const QQuickItem* before = window->activeFocusItem();
            key("Tab");
            // Every Tab moves the focus on: there are many controls.
            if (!waitFor([&] { return window->activeFocusItem() != before; })) return false;
            passed << focusName();
        }
        return false;
    }
    QStringList passed;

    // Whether the focus is on something in the open sheet or dialog named `popup`.
    bool focusInside(const QString& popup) const {
        const QObject* open = openPopup(popup);
        const QQuickItem* content = open ? open->property("contentItem").value<QQuickItem*>() : nullptr;
        const QQuickItem* sheet = content ? content->parentItem() : nullptr;
        for (const QQuickItem* up = window->activeFocusItem(); sheet && up; up = up->parentItem())
            if (up == sheet) return true;
        return false;
    }

    std::string why(const QString& name) const {
        return name.toStdString() + " never took the focus; Tab went through " + passed.join(", ").toStdString();
    }

    void ingestSessions(const std::vector<std::string>& ids, int eventsEach) {
        for (const std::string& id : ids)
            for (int i = 0; i < eventsEach; ++i) spoolAt(id, EventCategory::promptSubmitted, 600 - i * 10);
        ingest(app->model());
    }

    std::string sessionID() const { return app->model().navigation().selectedSessionID().value_or(""); }

    // How the focus is drawn where it is now: the pixels of the focused item
    // and of the 6 around it that change by 3:1 or more when the focus
    // leaves it for an item that draws nothing, against the pixels of a
    // one-pixel ring around it. Ends with the focus back on the item.
    struct FocusDrawing {
        std::string what;
        int changed = 0;
        int ring = 0;
        bool drawn() const { return changed * 2 >= ring; }
    };
    FocusDrawing focusDrawing() const {
        QQuickItem* focused = window->activeFocusItem();
        if (!focused) return {"nothing"};
        FocusDrawing d;
        d.what = std::string(focused->metaObject()->className()) + " '" + focused->objectName().toStdString() +
                 "' '" + focused->property("text").toString().toStdString() + "'";
        settledGlobalRect(focused);
        const QRect whole = windowRect(focused);
        const QRect around = whole.adjusted(-6, -6, 6, 6).intersected(QRect(0, 0, window->width(), window->height()));
        d.ring = 2 * (whole.width() + whole.height());
        const QImage with = grab().convertToFormat(QImage::Format_RGB32);
        // The probe sits where the focus may go: in the open sheet, if the
        // item is in one.
        QQuickItem* home = focused;
        while (home->parentItem() && !home->inherits("QQuickPopupItem")) home = home->parentItem();
        QQuickItem probe(home);
        probe.forceActiveFocus();
        waitFor([&] { return window->activeFocusItem() == &probe; });
        settledGlobalRect(focused);
        const QImage without = grab().convertToFormat(QImage::Format_RGB32);
        focused->forceActiveFocus(Qt::TabFocusReason);
        waitFor([&] { return window->activeFocusItem() == focused; });
        for (int y = around.top(); y <= around.bottom(); ++y)
            for (int x = around.left(); x <= around.right(); ++x)
                d.changed += contrastRatio(QColor(with.pixel(x, y)), QColor(without.pixel(x, y))) >= 3.0 ? 1 : 0;
        return d;
    }

    // Tab from stop to stop until the focus comes back to one it was on,
    // each stop's focus drawn.
    void expectEveryTabStopDrawn(const std::string& where) {
        std::set<const QQuickItem*> visited;
        for (int presses = 0; presses < 60; ++presses) {
            const QQuickItem* before = window->activeFocusItem();
            key("Tab");
            ASSERT_TRUE(waitFor([&] { return window->activeFocusItem() != before; })) << where;
            if (!visited.insert(window->activeFocusItem()).second) return;
            const FocusDrawing d = focusDrawing();
            EXPECT_TRUE(d.drawn()) << where << ": the focus on " << d.what << " is not drawn (" << d.changed
                                   << " pixels change by 3:1, a ring takes " << d.ring << "); see "
                                   << keep("focus " + where + " " + std::to_string(presses));
        }
    }
};

TEST_F(KeyboardDesktopTest, TabReachesTheSidebarAndTheSessionListWhoseArrowsChoose) {
    start();
    ingestSessions({"first", "second"}, 2);
    openSection("overview");
    ASSERT_EQ(sessionRows(2).size(), 2u);

    ASSERT_TRUE(tabTo("sidebarList")) << why("sidebarList");
    // The row the arrows act on is marked while the list has the focus.
    EXPECT_TRUE(waitForItem("sidebarFocusRing")) << "no focus ring";
    keep("sidebar focused");
    key("Down");
    EXPECT_TRUE(waitFor([&] { return app->model().navigation().section() == SidebarSection::activity; }));
    key("Up");
    EXPECT_TRUE(waitFor([&] { return app->model().navigation().section() == SidebarSection::overview; }));
    EXPECT_TRUE(focusWithin("sidebarList"));

    ASSERT_TRUE(tabTo("sessionListView")) << why("sessionListView");
    key("Down");
    EXPECT_TRUE(waitFor([&] { return !sessionID().empty(); })) << "Down chose no session";
    const std::string chosen = sessionID();
    EXPECT_TRUE(waitForItem("sessionFocusRing")) << "no focus ring";
    keep("session list focused");
    key("Down");
    EXPECT_TRUE(waitFor([&] { return !sessionID().empty() && sessionID() != chosen; }));
}

// Every control Tab reaches draws the focus at 3:1 or better against what
// was there before: boxes and switches ticked or not, the chosen segment, a
// session list where no row is chosen yet, the buttons of a review.
TEST_F(KeyboardDesktopTest, WhereverTheFocusIsItIsDrawn) {
    for (const char* appearance : {"light", "dark"}) {
        SCOPED_TRACE(appearance);
        start({"--dev-appearance", appearance}, "welcomeSeen=true\nshowTestSessions=true\n");
        ingestSessions({"first", "second"}, 1);
        openSection("overview");
        ASSERT_EQ(sessionRows(2).size(), 2u);
        ASSERT_TRUE(sessionID().empty());
        expectEveryTabStopDrawn(std::string(appearance) + " sessions");
        EXPECT_TRUE(sessionID().empty()) << "Tab chose a session";
        for (const char* section : {"notifications", "settings", "integrations"}) {
            openSection(section);
            expectEveryTabStopDrawn(std::string(appearance) + " " + section);
        }
        ASSERT_TRUE(click("setupAction-setUp"));
        ASSERT_TRUE(waitFor([&] { return popupOpen("setupReviewSheet") && item("sheetButton-apply"); }));
        expectEveryTabStopDrawn(std::string(appearance) + " set-up review");
        app.reset();
    }
}

TEST_F(KeyboardDesktopTest, AControlThatTakesTheFocusBelowTheFoldIsScrolledIntoView) {
    start();
    // A session long enough that its last control lies far below the fold.
    ingestSessions({"long"}, 40);
    struct Case {
        const char* section;
        const char* control;
    };
    for (const Case& c : {Case{"overview", "clearSessionHistory"}, Case{"settings", "clearAllHistory"}}) {
        SCOPED_TRACE(c.control);
        openSection(c.section);
        if (std::string(c.section) == "overview") {
            ASSERT_TRUE(click(sessionRows(1).front()));
        }
        QQuickItem* control = waitForItem(c.control);
        ASSERT_TRUE(control);
        settledGlobalRect(control);
        ASSERT_FALSE(inView(control)) << "already in view; see " << keep(std::string("before ") + c.control);
        ASSERT_TRUE(tabTo(c.control)) << why(c.control);
        EXPECT_TRUE(waitFor([&] {
            QQuickItem* shown = item(c.control);
            return shown && inView(shown);
        })) << "not scrolled into view; see " << keep(std::string("focused ") + c.control);
    }
}

TEST_F(KeyboardDesktopTest, ClosingASheetGivesTheFocusBackToTheButtonThatOpenedIt) {
    writeText(fs::path(home) / ".claude" / "settings.json", "{}\n");
    start();
    ingestSessions({"kept"}, 3);
    struct Case {
        const char* what;
        std::function<void()> open;  // leaves the focus on the opening button, named `opener`, first
        const char* opener;
        const char* popup;
        const char* close;  // a button in it, clicked; Escape when null
    };
    const std::vector<Case> cases = {
        {"the set-up review, opened from the keyboard",
         [&] {
             openSection("integrations");
             ASSERT_TRUE(tabTo("setupAction-setUp")) << why("setupAction-setUp");
             key("space");
         },
         "setupAction-setUp", "setupReviewSheet", "sheetButton-cancel"},
        {"the set-up review, opened with a click and closed with Escape",
         [&] { ASSERT_TRUE(click("setupAction-setUp")); }, "setupAction-setUp", "setupReviewSheet", nullptr},
        {"a restore review, opened from the restore menu",
         [&] {
             // Set up over an existing settings file: the change leaves a backup to restore.
             ASSERT_TRUE(click("setupAction-setUp"));
             ASSERT_TRUE(click("sheetButton-apply"));
             ASSERT_TRUE(click("sheetButton-done"));
             ASSERT_TRUE(click("restoreMenu"));
             QObject* menu = item("restoreMenu")->findChild<QObject*>("restoreMenuItems");
             ASSERT_TRUE(menu);
             ASSERT_TRUE(waitFor([&] { return menu->property("opened").toBool(); }));
             QQuickItem* newest = nullptr;
             QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, newest), Q_ARG(int, 0));
             ASSERT_TRUE(newest);
             click(newest);
         },
         "restoreMenu", "setupReviewSheet", nullptr},
        {"the session's clear-history question",
         [&] {
             openSection("overview");
             ASSERT_TRUE(click(sessionRows(1).front()));
             ASSERT_TRUE(tabTo("clearSessionHistory")) << why("clearSessionHistory");
             key("space");
         },
         "clearSessionHistory", "confirmClearSession", "confirmationCancel"},
        {"the settings' clear-history question",
         [&] {
             openSection("settings");
             ASSERT_TRUE(tabTo("clearAllHistory")) << why("clearAllHistory");
             key("space");
         },
         "clearAllHistory", "confirmClearHistory", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.open();
        ASSERT_TRUE(waitFor([&] { return popupOpen(c.popup); })) << "not opened; see " << keep(c.what);
        // Tab goes round the sheet's own controls, not the screen's behind it.
        for (int presses = 0; presses < 2; ++presses) {
            key("Tab");
            EXPECT_TRUE(waitFor([&] { return focusInside(c.popup); }))
                << "Tab left the sheet for '" << focusName().toStdString() << "'";
        }
        if (c.close) {
            ASSERT_TRUE(click(c.close));
        } else {
            key("Escape");
        }
        ASSERT_TRUE(waitFor([&] { return !popupOpen(c.popup); })) << "not closed";
        EXPECT_TRUE(waitFor([&] { return focusName() == c.opener; }))
            << "the focus is on '" << focusName().toStdString() << "'; see " << keep(std::string("closed ") + c.what);
        // And it shows there.
        const FocusDrawing d = focusDrawing();
        EXPECT_TRUE(d.drawn()) << "the focus on " << d.what << " is not drawn (" << d.changed << " of " << d.ring
                               << "); see " << keep(std::string("focus back after ") + c.what);
    }
    // Every answer was "no".
    EXPECT_GT(app->model().sessions().storedEventCount(), 0);
}

}  // namespace
}  // namespace harkwell

// Every sheet and dialog of the main window, opened and dismissed as a person
// does it (clicks, Escape), then the window made as small as it goes and back
// by the window manager: the app keeps running and its content keeps the
// sizes the window promises. The same steps against the built program, as a
// process of its own.
#include <QFileInfo>

#include <tuple>

#include <gtest/gtest.h>

#include "app/model/Sessions.h"
#include "app/roads/WindowDesktopSupport.h"
#include "app/testing/DesktopPrograms.h"

namespace harkwell {
namespace {

using namespace std::chrono_literals;
using namespace testing;

// The content area below the in-window menu bar: the default and the
// smallest size a person can give the window.
constexpr QSize defaultContent(1040, 660);
constexpr QSize minimumContent(860, 540);

class SheetsDesktopTest : public ::testing::Test, protected WindowFixture {
protected:
    QSize contentSize() const {
        const QQuickItem* root = item("rootView");
        return root ? QSize(qRound(root->width()), qRound(root->height())) : QSize();
    }

    // Down to the smallest size, then back to the default one; the window
    // must follow both and still be drawn.
    void resizeDownAndBack() {
        const int menuBar = window->height() - contentSize().height();
        ASSERT_TRUE(resize(window->minimumWidth(), window->minimumHeight()))
            << "now " << window->width() << "x" << window->height();
        EXPECT_TRUE(waitFor([&] { return contentSize() == minimumContent; }))
            << contentSize().width() << "x" << contentSize().height();
        ASSERT_TRUE(resize(defaultContent.width(), defaultContent.height() + menuBar));
        EXPECT_TRUE(waitFor([&] { return contentSize() == defaultContent; }));
        EXPECT_FALSE(grab().isNull());
    }

    void press(const QString& name) { ASSERT_TRUE(click(name)) << name.toStdString(); }

    bool sheetShown() const { return popupOpen("setupReviewSheet"); }
};

TEST_F(SheetsDesktopTest, TheWindowOpensAtItsSizesWithTheMenuBarAboveTheContent) {
    start();
    EXPECT_TRUE(waitFor([&] { return contentSize() == defaultContent; }))
        << contentSize().width() << "x" << contentSize().height();
    resizeDownAndBack();
    // Smaller than the minimum is refused by the window manager.
    windowDesktop().run({"xdotool", "windowsize", xid(), "400", "300"});
    ASSERT_TRUE(resize(window->minimumWidth(), window->minimumHeight()));
    EXPECT_EQ(contentSize(), minimumContent);
}

TEST_F(SheetsDesktopTest, EverySheetAndDialogLeavesTheWindowUsableAtEverySize) {
    start();
    spoolAt("live", EventCategory::promptSubmitted, 60);
    ingest(app->model());
    ASSERT_GT(app->model().sessions().storedEventCount(), 0);

    struct Step {
        const char* what;
        std::function<void()> open;
        std::function<bool()> shown;
        std::function<void()> dismiss;
    };
    const std::vector<Step> steps = {
        {"set-up review closed with Escape",
         [&] { openSection("integrations"); press("setupAction-setUp"); },
         [&] { return sheetShown() && item("sheetButton-apply"); },
         [&] { key("Escape"); }},
        {"set-up review cancelled",
         [&] { press("setupAction-setUp"); },
         [&] { return sheetShown() && item("sheetButton-cancel"); },
         [&] { press("sheetButton-cancel"); }},
        {"set-up review applied and done",
         [&] { press("setupAction-setUp"); press("sheetButton-apply"); },
         [&] { return sheetShown() && item("sheetButton-done"); },
         [&] { press("sheetButton-done"); }},
        {"removal review closed with Escape",
         [&] { press("setupAction-uninstall"); },
         [&] { return sheetShown() && item("sheetButton-apply"); },
         [&] { key("Escape"); }},
        {"about dialog",
         [&] { chooseMenuItem("Harkwell", "About Harkwell"); },
         [&] { return popupOpen("aboutDialog"); },
         [&] { key("Escape"); }},
        {"activity's clear-history question",
         [&] { openSection("activity"); press("clearAllHistory"); },
         [&] { return popupOpen("confirmClearAll"); },
         [&] { press("confirmationCancel"); }},
        {"settings' clear-history question",
         [&] { openSection("settings"); press("clearAllHistory"); },
         [&] { return popupOpen("confirmClearHistory"); },
         [&] { key("Escape"); }},
        {"session's clear-history question",
         [&] {
             openSection("overview");
             press("sessionRow:" + QString::fromStdString(SessionKey{Provider::claudeCode, "live"}.storageID()));
             press("clearSessionHistory");
         },
         [&] { return popupOpen("confirmClearSession"); },
         [&] { key("Escape"); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.open();
        ASSERT_TRUE(waitFor(step.shown)) << "not opened; see " << keep(step.what);
        step.dismiss();
        ASSERT_TRUE(waitFor([&] { return !step.shown(); })) << "not dismissed";
        resizeDownAndBack();
    }
    // The answers were all "no": the history is still there.
    EXPECT_GT(app->model().sessions().storedEventCount(), 0);
}

// Reviews one after another, the window made as small as it goes and back
// between them while no sheet is open: each sheet draws its buttons inside
// itself.
TEST_F(SheetsDesktopTest, EachReviewDrawsItsButtonsInsideTheSheetAfterTheWindowWasResizedWhileClosed) {
    start();
    openSection("integrations");
    // The sheet's face, and each of its shown footer buttons inside it.
    auto expectButtonsInside = [&](const std::string& when) {
        QObject* popup = openPopup("setupReviewSheet");
        ASSERT_TRUE(popup) << when;
        QQuickItem* face = popup->property("background").value<QQuickItem*>();
        ASSERT_TRUE(face) << when;
        const QRect sheet = settledGlobalRect(face);
        keep("sheet buttons " + when);
        int buttons = 0;
        for (QQuickItem* each : sceneItems(window)) {
            if (!each->objectName().startsWith("sheetButton-") || !isShown(each)) continue;
            ++buttons;
            const QRect button = settledGlobalRect(each);
            EXPECT_TRUE(sheet.contains(button))
                << each->objectName().toStdString() << " at x " << button.left() << "-" << button.right()
                << " outside the sheet's x " << sheet.left() << "-" << sheet.right() << " " << when;
        }
        EXPECT_GE(buttons, 1) << when;
    };
    // Down past the smallest size (the window manager stops at it) and back,
    // as a person drags the window's corner.
    auto resizeWhileClosed = [&] {
        ASSERT_FALSE(sheetShown());
        const int menuBar = window->height() - contentSize().height();
        windowDesktop().run({"xdotool", "windowsize", xid(), "400", "300"});
        ASSERT_TRUE(waitFor([&] { return contentSize() == minimumContent; }));
        ASSERT_TRUE(resize(defaultContent.width(), defaultContent.height() + menuBar));
    };
    struct Step {
        const char* what;
        const char* opener;
        const char* closer;  // after the apply button, when it is "done"
    };
    const Step steps[] = {
        {"set-up", "setupAction-setUp", "sheetButton-done"},
        {"removal", "setupAction-uninstall", "sheetButton-done"},
        {"set-up again", "setupAction-setUp", "sheetButton-cancel"},
        {"set-up once more", "setupAction-setUp", "sheetButton-done"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        press(step.opener);
        ASSERT_TRUE(waitFor([&] { return sheetShown() && item("sheetButton-apply") && item("sheetButton-apply")->isEnabled(); }));
        expectButtonsInside(std::string("ready for the ") + step.what);
        if (std::string(step.closer) == "sheetButton-done") {
            press("sheetButton-apply");
            ASSERT_TRUE(waitFor([&] { return sheetShown() && item("sheetButton-done"); }));
            expectButtonsInside(std::string("done with the ") + step.what);
        }
        press(step.closer);
        ASSERT_TRUE(waitFor([&] { return !sheetShown(); }));
        resizeWhileClosed();
    }
}

// The built program, as a person starts it: a review opened at launch,
// closed with Escape, then the window at its smallest and back.
TEST(DesktopProgram, KeepsRunningAfterAClosedReviewWhenTheWindowIsMadeSmall) {
    const std::string program = HARKWELL_BINARY_DIR "/app/harkwell";
    if (!QFileInfo::exists(QString::fromStdString(program))) GTEST_SKIP() << "harkwell is not built";
    DesktopSession& desktop = windowDesktop();
    AppProcess app(desktop, program, {{"QT_QUICK_BACKEND", "software"}}, {"--dev-review", "claude-code:set-up"});
    ASSERT_GT(app.pid(), 0);
    unsigned long window = 0;
    ASSERT_TRUE(DesktopSession::waitUntil([&] {
        const auto found = desktop.windowsNamed("^Harkwell$", true);
        window = found.empty() ? 0 : found.front();
        return window != 0;
    }, 30s)) << app.log();
    const std::string id = std::to_string(window);
    const std::string file = desktop.folder() + "/program-window.png";
    auto picture = [&] {
        desktop.run({"import", "-window", id, file});
        return QImage(QString::fromStdString(file)).convertToFormat(QImage::Format_RGB32);
    };
    // The review's preview of the change: its added lines lie on a faint
    // green band, which nothing else on the window draws over a wide area.
    auto bandPixels = [](const QImage& image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                count += c.green() > 150 && c.green() - c.red() >= 10 && c.green() - c.blue() >= 7 ? 1 : 0;
            }
        return count;
    };
    int withSheet = 0;
    ASSERT_TRUE(DesktopSession::waitUntil([&] { return (withSheet = bandPixels(picture())) > 20000; }, 30s))
        << "the review never showed its preview";
    desktop.run({"xdotool", "windowactivate", "--sync", id});
    desktop.run({"xdotool", "key", "--clearmodifiers", "Escape"});
    // What is left are the green labels of the screen behind.
    ASSERT_TRUE(DesktopSession::waitUntil([&] { return bandPixels(picture()) < withSheet / 4; }, 30s))
        << "the review did not close";
    // Smaller than the smallest size: the window manager stops at the minimum.
    for (const auto& [width, height, expected] : {std::tuple{400, 300, 860}, std::tuple{1040, 700, 1040}}) {
        desktop.run({"xdotool", "windowsize", id, std::to_string(width), std::to_string(height)});
        EXPECT_TRUE(DesktopSession::waitUntil([&] {
            const std::string info = desktop.run({"xwininfo", "-id", id}).output;
            return info.find("Width: " + std::to_string(expected) + "\n") != std::string::npos ||
                   !desktop.running(app.pid());
        })) << width << "x" << height;
        ASSERT_TRUE(desktop.running(app.pid())) << "the app ended at " << width << "x" << height << "\n" << app.log();
    }
    EXPECT_EQ(app.stop(), 0);
}

}  // namespace
}  // namespace harkwell

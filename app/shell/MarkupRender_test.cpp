// Outside text (what an agent's hook sends: the folder, the session ID, the
// tool name, the terminal) is drawn as the characters it holds on every
// screen that shows it: the session list and detail, the Activity rows with
// their raw fields, the Island's rows and the tray panel's rows. Each field
// holds markup that would colour its text magenta if it were read as rich
// text; every screen shows the markup's characters and no magenta pixel.
#include <gtest/gtest.h>

#include <functional>

#include "app/model/Navigation.h"
#include "app/model/Settings.h"
#include "app/shell/IslandController.h"
#include "app/shell/MenuBarItem.h"
#include "app/shell/ViewsTestSupport.h"
#include "store/IngestionEngine.h"

namespace harkwell {
namespace {

using namespace testing;

const std::string open = "<font color=#ff00ff>";
const QString folder = QString::fromStdString(open + "folder");
const QString sessionID = QString::fromStdString(open + "session");
const QString tool = QString::fromStdString(open + "tool");
const QString terminal = QString::fromStdString(open + "terminal");

int magentaPixels(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += c.red() > 180 && c.green() < 90 && c.blue() > 180 ? 1 : 0;
        }
    return count;
}

class MarkupRender : public ::testing::Test, protected ViewsFixture {};

TEST_F(MarkupRender, OutsideTextIsDrawnAsItsCharactersOnEveryScreen) {
    AgentEvent e = event(Provider::claudeCode, sessionID.toStdString(), EventCategory::attentionRequested,
                         "PermissionRequest", 60, "/work/" + folder.toStdString());
    e.detail.toolName = tool.toStdString();
    e.tty = terminal.toStdString();
    // The spool takes no such identifiers (the hook never writes them), but a
    // store written before, or by hand, may hold them.
    IngestionEngine(paths).ingest({e}, NotificationPreferences::defaults(), testNow, FixedOffsetCalendar());
    QQuickWindow* main = launch({"--dev-select-first-session", "--dev-island-open"});
    ASSERT_TRUE(main);
    ASSERT_TRUE(waitFor([&] { return model().navigation().selectedSessionID().has_value(); }));

    // Whether every one of `fields` is among the texts the window shows.
    auto showsAll = [](QQuickWindow* window, const std::vector<QString>& fields) {
        if (!window || !window->isVisible()) return false;
        const QStringList texts = visibleTexts(window);
        for (const QString& field : fields) {
            bool shown = false;
            for (const QString& text : texts) shown = shown || text.contains(field);
            if (!shown) return false;
        }
        return true;
    };
    struct Screen {
        const char* name;
        std::function<QQuickWindow*()> show;
        std::vector<QString> fields;  // the fields the screen shows
    };
    const std::vector<Screen> screens = {
        {"sessions", [&] { return main; }, {folder, sessionID, tool, terminal}},
        {"activity with its raw fields",
         [&]() -> QQuickWindow* {
             model().navigation().setSection(SidebarSection::activity);
             QQuickItem* fields = nullptr;
             waitFor([&] { return (fields = shownItem(main, "showDiagnosticFields")) != nullptr; });
             if (fields) click(main, fields);
             return main;
         },
         {folder, sessionID, tool}},
        {"island",
         [&]() -> QQuickWindow* {
             model().settings().setShowIsland(true);
             return app->island() ? app->island()->panel() : nullptr;
         },
         {folder}},
        {"tray panel",
         [&]() -> QQuickWindow* {
             static_cast<FakeTrayIcon&>(app->menuBar().icon()).click();
             return app->menuBar().panel();
         },
         {folder}},
    };
    for (const Screen& screen : screens) {
        SCOPED_TRACE(screen.name);
        QQuickWindow* window = screen.show();
        ASSERT_TRUE(window);
        EXPECT_TRUE(waitFor([&] { return showsAll(window, screen.fields); }))
            << "not every field is shown as its characters: " << joined(visibleTexts(window));
        const QImage picture = keepViewScreenshot(window, QString("markup-") + QString(screen.name).replace(' ', '-'));
        EXPECT_EQ(magentaPixels(picture), 0) << "markup was drawn as rich text";
    }
}

}  // namespace
}  // namespace harkwell

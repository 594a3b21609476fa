// The app on the desktop, rendered offscreen: the main window at its default
// and minimum size with its menus, reopening it, the welcome command, the
// appearance and the update service. Pictures go to <build>/artifacts/shell.
#include "app/model/Navigation.h"
#include "app/shell/HarkwellApp.h"

#include <QGuiApplication>
#include <QQmlProperty>

#include <gtest/gtest.h>

#include "app/model/Sessions.h"
#include "app/model/Settings.h"
#include "app/model/Updater.h"
#include "app/qml/types/Appearance.h"
#include "app/shell/ShellTestSupport.h"

namespace harkwell {
namespace {

using namespace testing;

// Mixes ShellFixture in as a protected base, so makeApp, writeSettings, spoolAt and the other
// helpers are called unqualified.
class HarkwellAppTest : public ::testing::Test, protected ShellFixture {};

// findChildren searches every descendant of the window, and the first menu with that title is
// returned.
QObject* menuTitled(QQuickWindow* window, const QString& title) {
    for (QObject* o : window->findChildren<QObject*>())
        if (o->inherits("QQuickMenu") && o->property("title").toString() == title) return o;
    return nullptr;
}

// The entries of a menu in order, separators as "-", disabled ones in brackets.
QStringList entries(QObject* menu) {
    QStringList list;
    const int count = menu->property("count").toInt();
    for (int i = 0; i < count; ++i) {
        QQuickItem* item = nullptr;
        // itemAt is called through the meta-object by name; a null result is skipped, so the list
        // can be shorter than count.
        QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, i));
        if (!item) continue;
        if (item->inherits("QQuickMenuSeparator")) {
            list << "-";
            continue;
        }
        QString text = item->property("text").toString();
        list << (item->isEnabled() ? text : "[" + text + "]");
    }
    return list;
}

// Works like entries() but returns the first item whose text matches; separators have no text, so
// they never match.
QObject* entry(QObject* menu, const QString& text) {
    const int count = menu->property("count").toInt();
    for (int i = 0; i < count; ++i) {
        QQuickItem* item = nullptr;
        QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, i));
        if (item && item->property("text").toString() == text) return item;
    }
    return nullptr;
}

TEST_F(HarkwellAppTest, MainWindowAtItsDefaultAndMinimumSize) {
    // With welcomeSeen=true the window opens on the overview and not the welcome screen.
    writeSettings("welcomeSeen=true\n");
    auto app = makeApp();
    QQuickWindow* window = app->mainWindow();
    ASSERT_TRUE(window);
    ASSERT_TRUE(waitFor([&] { return window->isExposed(); }));
    EXPECT_EQ(window->objectName(), "main");
    EXPECT_EQ(window->title(), "Harkwell");
    // The sizes are the content's; the in-window menu bar sits above it.
    QQuickItem* content = testing::shownItem(window, "rootView");
    ASSERT_TRUE(content);
    // The menu bar's height is derived from the window minus the content; for a window 690 high
    // around 660 of content it would be 30.
    const int menuBar = window->height() - qRound(content->height());
    EXPECT_GT(menuBar, 0);
    EXPECT_EQ(content->size(), QSizeF(1040, 660));
    EXPECT_EQ(window->size(), QSize(1040, 660 + menuBar));
    EXPECT_EQ(window->minimumSize(), QSize(860, 540 + menuBar));
    settle();
    QImage picture = keepScreenshot(window, "main-default");
    // The picture is in device pixels, so its size is the window size times the device pixel
    // ratio.
    EXPECT_EQ(picture.size(), window->size() * window->devicePixelRatio());
    QStringList texts = visibleTexts(window);
    EXPECT_TRUE(texts.contains("Harkwell")) << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts.contains("Help"));
    EXPECT_TRUE(texts.contains("Sessions"));  // the section's screen

    // Shrinking to the minimum leaves the menu bar's height unchanged, so the content gets exactly
    // 860 x 540.
    window->resize(window->minimumSize());
    settle();
    EXPECT_EQ(content->size(), QSizeF(860, 540));
    keepScreenshot(window, "main-minimum");
    texts = visibleTexts(window);
    EXPECT_TRUE(texts.contains("Help"));
    EXPECT_TRUE(texts.contains("Sessions"));
}

TEST_F(HarkwellAppTest, MenusHoldAboutUpdatesQuitAndTheWelcomeCommand) {
    auto app = makeApp();
    QObject* appMenu = menuTitled(app->mainWindow(), "Harkwell");
    QObject* help = menuTitled(app->mainWindow(), "Help");
    ASSERT_TRUE(appMenu && help);
    // No update check can start in this build: the item is there, disabled.
    EXPECT_EQ(entries(appMenu),
              (QStringList{"About Harkwell", "[Check for Updates\u2026]", "-", "Quit Harkwell"}));
    EXPECT_EQ(entries(help), (QStringList{"Welcome to Harkwell"}));
    EXPECT_FALSE(app->model().updater().canCheckForUpdates());
}

TEST_F(HarkwellAppTest, WelcomeCommandOpensTheClosedWindowOnTheWelcomeScreen) {
    writeSettings("welcomeSeen=true\n");
    auto app = makeApp();
    QQuickWindow* window = app->mainWindow();
    EXPECT_EQ(app->model().navigation().section(), SidebarSection::overview);
    // Closing only hides the window because quitting on the last closed window is switched off,
    // which the next check confirms.
    window->close();
    ASSERT_TRUE(waitFor([&] { return !window->isVisible(); }));
    EXPECT_FALSE(qApp->quitOnLastWindowClosed());

    QObject* welcome = entry(menuTitled(window, "Help"), "Welcome to Harkwell");
    ASSERT_TRUE(welcome);
    // Emits the item's triggered signal directly, as a click on the menu entry would.
    QMetaObject::invokeMethod(welcome, "triggered");
    EXPECT_EQ(app->model().navigation().section(), SidebarSection::welcome);
    EXPECT_TRUE(window->isVisible());
    settle();
    EXPECT_TRUE(visibleTexts(window).contains("Welcome"));
    // The record that the welcome screen was seen stays.
    EXPECT_TRUE(app->model().settings().store().boolean(SettingsKey::welcomeSeen, false));
}

TEST_F(HarkwellAppTest, TheModelOpensTheSameWindowAgainAfterItWasClosed) {
    auto app = makeApp({"harkwell"}, false);
    QQuickWindow* window = app->mainWindow();
    EXPECT_FALSE(window->isVisible());  // not opened at launch when asked not to
    app->model().openMainWindow();
    EXPECT_TRUE(window->isVisible());
    window->close();
    EXPECT_FALSE(window->isVisible());
    // A stored session asking for input gives reveal something to open; revealing it shows the
    // closed window again and keeps the overview section.
    spoolAt("w", EventCategory::attentionRequested, 30, AttentionKind::input);
    ingest(app->model());
    app->model().navigation().reveal(app->model().sessions().stored().front().id());
    EXPECT_TRUE(window->isVisible());
    // The pointer is unchanged: the window is shown again and not built anew.
    EXPECT_EQ(app->mainWindow(), window);
    EXPECT_EQ(app->model().navigation().section(), SidebarSection::overview);
}

TEST_F(HarkwellAppTest, AppearanceRecoloursTheAppAndTheForcedOneLastsUntilTheNextChange) {
    writeSettings("appearance=dark\nwelcomeSeen=true\n");
    auto app = makeApp({"harkwell"});
    EXPECT_TRUE(app->appearance().dark());
    EXPECT_TRUE(Appearance::isDark(QGuiApplication::palette()));
    settle();
    QImage dark = keepScreenshot(app->mainWindow(), "main-dark");
    // The window itself is drawn dark, not only the palette.
    EXPECT_LT(QColor(dark.pixel(dark.width() / 2, dark.height() - 20)).lightnessF(), 0.5);
    app->model().settings().setAppearance(AppearanceMode::light);
    EXPECT_FALSE(app->appearance().dark());
    EXPECT_FALSE(Appearance::isDark(QGuiApplication::palette()));
    settle();
    QImage light = app->mainWindow()->grabWindow();
    EXPECT_GT(QColor(light.pixel(light.width() / 2, light.height() - 20)).lightnessF(), 0.5);

    app.reset();
    // The flag's value is compared with "light" case by case, so "Light" forces dark while the
    // stored setting stays light.
    auto forced = makeApp({"harkwell", "--dev-appearance", "Light"});  // anything but "light" is dark
    EXPECT_TRUE(forced->appearance().dark());
    EXPECT_EQ(forced->model().settings().appearance(), AppearanceMode::light);  // the setting is untouched
    // A setting change ends the forced appearance, and automatic puts back the desktop palette
    // before this app goes away.
    forced->model().settings().setAppearance(AppearanceMode::automatic);
    forced.reset();
}

// A binding re-reads the colours found from the palette when it changes:
// they are the new palette's then, light or dark.
TEST(AppearanceTest, ColoursReadWhenThePaletteChangesAreTheNewPalettes) {
    // force() replaces the application palette, so the desktop's is saved here and restored at the
    // end.
    const QPalette desktop = QGuiApplication::palette();
    Appearance appearance(Appearance::lightPalette());
    auto colours = [&] {
        std::vector<std::string> names;
        for (const QColor& colour : {appearance.sidebar(), appearance.textSurface(), appearance.secondaryText(),
                                     appearance.controlEdge()})
            names.push_back(colour.name().toStdString());
        return names;
    };
    std::vector<std::string> read;
    // The colours are recorded inside the paletteChanged handler; if they equal the colours read
    // afterwards, the new palette was already in place when the signal fired.
    QObject::connect(&appearance, &Appearance::paletteChanged, [&] { read = colours(); });
    for (const bool light : {false, true}) {
        SCOPED_TRACE(light ? "to light" : "to dark");
        appearance.force(light);
        EXPECT_EQ(appearance.dark(), !light);
        EXPECT_EQ(read, colours());
    }
    QGuiApplication::setPalette(desktop);
}

TEST_F(HarkwellAppTest, AutomaticUpdateChecksAreKeptThoughNoCheckRuns) {
    {
        auto app = makeApp();
        Updater& updater = app->model().updater();
        EXPECT_FALSE(updater.started());
        EXPECT_FALSE(updater.automaticallyChecks());
        updater.setAutomaticallyChecks(true);
        // Asking for a check when none can run returns without effect.
        updater.checkForUpdates();  // nothing to run, nothing breaks
    }
    // A second app reads the setting the first one wrote, so the switch survives even though no
    // check ever ran.
    auto again = makeApp();
    EXPECT_TRUE(again->model().updater().automaticallyChecks());
    EXPECT_FALSE(again->model().updater().canCheckForUpdates());
}

}  // namespace
}  // namespace harkwell

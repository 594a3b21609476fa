// The real `harkwell` program on a private test desktop (Xvfb with openbox,
// and trayer as the tray host where a test asks for one): the tray icon and
// the count painted into it, its panel opened by a click, a desktop without a
// tray, and the Island on the top edge that never takes the focus.
// Screenshots go to <build>/artifacts/desktop.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRect>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <regex>

#include "app/testing/DesktopPrograms.h"
#include "app/testing/DesktopSession.h"
#include "core/capture/SpoolSignal.h"
#include "core/capture/SpoolWriter.h"

namespace harkwell {
namespace {

using namespace std::chrono_literals;
using testing::AppProcess;
using testing::DesktopOptions;
using testing::DesktopSession;
using testing::writeAppSettings;

const std::string appProgram = HARKWELL_BINARY_DIR "/app/harkwell";
const QString artifacts = QStringLiteral(HARKWELL_BINARY_DIR "/artifacts/desktop");

class DesktopShellTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    std::unique_ptr<DesktopSession> desktop;
    std::unique_ptr<AppProcess> app;

    void startDesktop(DesktopOptions options) {
        options.windowManager = true;
        desktop = std::make_unique<DesktopSession>(folder.path().toStdString(), options);
        ASSERT_TRUE(desktop->ok()) << desktop->error();
        QDir().mkpath(artifacts);
    }

    HarkwellPaths paths() const { return HarkwellPaths(desktop->home() + "/.local/share/Harkwell"); }

    void startApp() {
        app = std::make_unique<AppProcess>(*desktop, appProgram,
                                           std::map<std::string, std::string>{{"QT_QUICK_BACKEND", "software"}});
        ASSERT_GT(app->pid(), 0);
        ASSERT_TRUE(DesktopSession::waitUntil([&] { return !desktop->windowsNamed("^Harkwell$").empty(); }, 30s))
            << appLog();
    }

    std::string appLog() const { return app->log(); }

    void spool(const std::string& sessionID, EventCategory category, std::optional<AttentionKind> attention = {}) {
        AgentEvent e;
        e.id = Uuid::random();
        e.provider = Provider::claudeCode;
        e.category = category;
        e.eventType = category == EventCategory::attentionRequested ? "Notification"
                      : category == EventCategory::turnCompleted    ? "Stop"
                                                                    : "UserPromptSubmit";
        e.attention = attention;
        e.sessionID = sessionID;
        e.observedAt = currentDate();
        e.cwd = "/work/" + sessionID;
        e.adapterVersion = "0.1.0";
        SpoolWriter(paths(), SpoolConfiguration{2'097'152, 8, 2.0, 16'384}).append(e);
        SpoolSignal::post(paths());
    }

    QRect geometry(unsigned long window) const {
        const std::string out = desktop->run({"xwininfo", "-id", std::to_string(window)}).output;
        auto number = [&](const char* label) {
            std::smatch m;
            return std::regex_search(out, m, std::regex(std::string(label) + R"(:\s+(-?\d+))")) ? std::stoi(m[1]) : -1;
        };
        return QRect(number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"),
                     number("Height"));
    }

    // The tray icon: trayer's panel holds a 1x1 window of its own and, below
    // it, the embedded icon.
    unsigned long trayIcon() const {
        for (unsigned long panel : desktop->windowsNamed("^panel$")) {
            const std::string tree = desktop->run({"xwininfo", "-tree", "-id", std::to_string(panel)}).output;
            std::regex child(R"((0x[0-9a-f]+) [^\n]*: \(\) +(\d+)x(\d+)\+)");
            for (auto it = std::sregex_iterator(tree.begin(), tree.end(), child); it != std::sregex_iterator(); ++it)
                if (std::stoi((*it)[2]) > 1 && std::stoi((*it)[3]) > 1) return std::stoul((*it)[1], nullptr, 16);
        }
        return 0;
    }

    QImage grab(unsigned long window, const QString& name) const {
        const QString path = artifacts + "/" + name + ".png";
        desktop->run({"import", "-window", std::to_string(window), path.toStdString()});
        return QImage(path);
    }

    static int orangePixels(const QImage& image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                QColor c = image.pixelColor(x, y);
                count += c.red() > 200 && c.green() > 100 && c.green() < 190 && c.blue() < 90 ? 1 : 0;
            }
        return count;
    }

    void click(const QRect& at) const {
        desktop->run({"xdotool", "mousemove", "--sync", std::to_string(at.center().x()), std::to_string(at.center().y()),
                      "click", "1"});
    }

    unsigned long visibleWindow(const std::string& regex) const {
        const auto windows = desktop->windowsNamed(regex, true);
        return windows.empty() ? 0 : windows.front();
    }
};

TEST_F(DesktopShellTest, TheTrayIconCountsWaitingSessionsAndAClickOpensThePanel) {
    startDesktop({.trayHost = true});
    startApp();
    unsigned long icon = 0;
    ASSERT_TRUE(DesktopSession::waitUntil([&] { return (icon = trayIcon()) != 0; }, 20s)) << "no tray icon";
    QImage idle;
    ASSERT_TRUE(DesktopSession::waitUntil([&] { return !(idle = grab(icon, "tray-idle")).isNull(); }));
    EXPECT_EQ(orangePixels(idle), 0);

    spool("first", EventCategory::attentionRequested, AttentionKind::input);
    QImage one;
    ASSERT_TRUE(DesktopSession::waitUntil([&] { return orangePixels(one = grab(icon, "tray-one")) > 20; }, 20s));
    spool("second", EventCategory::attentionRequested, AttentionKind::permission);
    QImage two;
    ASSERT_TRUE(DesktopSession::waitUntil([&] {
        two = grab(icon, "tray-two");
        return orangePixels(two) > 20 && two != one;  // another number in the bubble
    }, 20s));
    spool("first", EventCategory::turnCompleted);
    spool("second", EventCategory::turnCompleted);
    ASSERT_TRUE(DesktopSession::waitUntil([&] { return orangePixels(grab(icon, "tray-idle-again")) == 0; }, 20s));

    const QRect iconRect = geometry(icon);
    click(iconRect);
    unsigned long panel = 0;
    ASSERT_TRUE(DesktopSession::waitUntil([&] { return (panel = visibleWindow("^Harkwell Menu$")) != 0; }, 10s));
    const QRect panelRect = geometry(panel);
    EXPECT_EQ(panelRect.width(), 320);
    // Right under the icon in the top panel, inside the screen.
    EXPECT_GE(panelRect.top(), iconRect.bottom());
    EXPECT_LE(panelRect.top(), iconRect.bottom() + 12);
    EXPECT_LE(panelRect.right(), 1279);
    desktop->screenshot((artifacts + "/tray-panel.png").toStdString());
    // It takes the focus, and goes when the focus goes elsewhere (a click
    // into the main window).
    EXPECT_TRUE(DesktopSession::waitUntil([&] { return desktop->activeWindow() == panel; }));
    const QRect main = geometry(visibleWindow("^Harkwell$"));
    click(QRect(main.left() + 20, main.bottom() - 40, 10, 10));
    EXPECT_TRUE(DesktopSession::waitUntil([&] { return visibleWindow("^Harkwell Menu$") == 0; }));
    EXPECT_TRUE(desktop->running(app->pid()));
}

TEST_F(DesktopShellTest, WithoutATrayHostTheAppSaysSoOnceAndTheWindowStaysReachable) {
    startDesktop({});
    startApp();
    ASSERT_TRUE(DesktopSession::waitUntil([&] { return appLog().find("app: tray item not shown") != std::string::npos; }))
        << appLog();
    // The main window is there and usable (listed first, shown a moment
    // later); closing it leaves the app running.
    unsigned long main = 0;
    ASSERT_TRUE(DesktopSession::waitUntil([&] { return (main = visibleWindow("^Harkwell$")) != 0; }));
    // Alt+F4 as a user presses it, on the keyboard (not sent to a window,
    // which the window manager never sees): it asks the active window to close.
    ASSERT_EQ(desktop->run({"xdotool", "windowactivate", "--sync", std::to_string(main)}).status, 0);
    ASSERT_TRUE(DesktopSession::waitUntil([&] { return desktop->activeWindow() == main; }));
    ASSERT_EQ(desktop->run({"xdotool", "key", "alt+F4"}).status, 0);
    EXPECT_TRUE(DesktopSession::waitUntil([&] { return visibleWindow("^Harkwell$") == 0; }));
    EXPECT_TRUE(desktop->running(app->pid()));

    // A second launch hands over to the running app, which opens its window
    // again: it was still running after the close, and did more since.
    const DesktopSession::Result second = desktop->run({appProgram}, 20s);
    EXPECT_EQ(second.status, 0) << second.output;
    EXPECT_NE(second.output.find("Harkwell is already running."), std::string::npos) << second.output;
    EXPECT_TRUE(app->waitForLog("app: second launch asked for the main window")) << appLog();
    EXPECT_TRUE(DesktopSession::waitUntil([&] { return visibleWindow("^Harkwell$") != 0; }));
    EXPECT_TRUE(desktop->running(app->pid()));
    // Said once, at launch: not again as the window went and came back.
    const std::string log = appLog();
    EXPECT_EQ(log.find("app: tray item not shown"), log.rfind("app: tray item not shown")) << log;
}

TEST_F(DesktopShellTest, TheIslandHangsCentredFromTheTopEdgeAndNeverTakesTheFocus) {
    startDesktop({});
    writeAppSettings(*desktop, "showIsland=true\nwelcomeSeen=true\n");
    startApp();
    unsigned long island = 0;
    ASSERT_TRUE(DesktopSession::waitUntil([&] { return (island = visibleWindow("^Harkwell Island$")) != 0; }, 20s));
    ASSERT_TRUE(DesktopSession::waitUntil([&] { return geometry(island) == QRect(540, 0, 200, 24); }))
        << "at " << geometry(island).x() << "," << geometry(island).y() << " " << geometry(island).width() << "x"
        << geometry(island).height();
    EXPECT_NE(desktop->windowProperty(island, "WM_HINTS").find("accepts input or input focus: False"),
              std::string::npos);

    // Hovering expands it in place; clicking it gives it no focus.
    const unsigned long before = desktop->activeWindow();
    click(QRect(540, 0, 200, 24));
    ASSERT_TRUE(DesktopSession::waitUntil([&] { return geometry(island) == QRect(430, 0, 420, geometry(island).height()); }));
    EXPECT_GT(geometry(island).height(), 24);
    desktop->screenshot((artifacts + "/island-hover.png").toStdString());
    ASSERT_TRUE(desktop->windowManagerCaughtUp());  // the click, and any focus change it made
    EXPECT_NE(desktop->activeWindow(), island);
    EXPECT_EQ(desktop->activeWindow(), before);

    // A session that needs attention flashes it open; it never becomes active.
    desktop->run({"xdotool", "mousemove", "--sync", "640", "600"});
    ASSERT_TRUE(DesktopSession::waitUntil([&] { return geometry(island) == QRect(540, 0, 200, 24); }));
    spool("waiting", EventCategory::attentionRequested, AttentionKind::input);
    ASSERT_TRUE(DesktopSession::waitUntil([&] { return geometry(island).width() == 420; }, 20s));
    ASSERT_TRUE(desktop->windowManagerCaughtUp());
    EXPECT_NE(desktop->activeWindow(), island);
    EXPECT_TRUE(desktop->running(app->pid()));
}

}  // namespace
}  // namespace harkwell

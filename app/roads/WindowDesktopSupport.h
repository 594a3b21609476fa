#pragma once
// The main window as a person meets it, for the window desktop tests: the app
// runs on the test's own X server with openbox (its own main() starts them
// before Qt connects), xdotool clicks, types and resizes through the X server
// and the window manager, and the tests read back what is drawn (Qt's grab of
// the real window) and where named items sit on the screen.
//
// Colours are judged as WCAG does: the contrast of two colours is
// (L1 + 0.05) / (L2 + 0.05) of their relative luminances.

#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRect>
#include <QRegularExpression>

#include <cmath>
#include <map>
#include <regex>
#include <string>

#include "app/model/Navigation.h"
#include "app/platform/QtValues.h"
#include "app/platform/TrayIcon.h"
#include "app/shell/ShellTestSupport.h"
#include "app/testing/DesktopSession.h"

namespace harkwell::testing {

// The desktop the test binary's main() started.
DesktopSession& windowDesktop();

inline double relativeLuminance(const QColor& c) {
    auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

inline double contrastRatio(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What a region of a picture shows: its background (the colour most of its
// pixels have) and its ink (the pixel that stands out most from it). Text is
// thin, so the background wins the count and the cores of the strokes carry
// the text's own colour.
struct Ink {
    QColor background;
    QColor foreground;
    double contrast = 1.0;
};

inline Ink inkIn(const QImage& picture, const QRect& region) {
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const QRect r = region.intersected(image.rect());
    std::map<QRgb, int> counts;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) ++counts[image.pixel(x, y)];
    Ink ink;
    if (counts.empty()) return ink;
    QRgb background = counts.begin()->first;
    for (const auto& [rgb, n] : counts)
        if (n > counts[background]) background = rgb;
    ink.background = QColor(background);
    ink.foreground = ink.background;
    for (const auto& [rgb, n] : counts) {
        const double c = contrastRatio(QColor(rgb), ink.background);
        if (c > ink.contrast) {
            ink.contrast = c;
            ink.foreground = QColor(rgb);
        }
    }
    return ink;
}

// The part of the window an item can be seen in: its own rectangle cut by
// every clipping item above it.
inline QRect visibleRect(const QQuickItem* item) {
    QRect r = windowRect(item);
    for (const QQuickItem* up = item->parentItem(); up; up = up->parentItem())
        if (up->clip()) r = r.intersected(windowRect(up));
    return r;
}

// The first text item (Text, Label, TextEdit) under `root` showing `text`.
inline QQuickItem* textItem(QQuickItem* root, const QString& text) {
    if ((root->inherits("QQuickText") || root->inherits("QQuickTextEdit")) && root->property("text").toString() == text)
        return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = textItem(child, text)) return found;
    return nullptr;
}

// Every shown text item under `root`, depth first.
inline std::vector<QQuickItem*> shownTextItems(QQuickItem* root) {
    std::vector<QQuickItem*> found;
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
        if (!item->isVisible() || item->opacity() <= 0.01) return;
        if (item->inherits("QQuickText") || item->inherits("QQuickTextEdit")) found.push_back(item);
        for (QQuickItem* child : item->childItems()) walk(child);
    };
    walk(root);
    return found;
}

// The window trayer embeds the app's tray icon in: the panel's child larger
// than its own 1x1 window; 0 while there is none.
inline unsigned long trayIconWindow() {
    for (unsigned long panel : windowDesktop().windowsNamed("^panel$")) {
        const std::string tree = windowDesktop().run({"xwininfo", "-tree", "-id", std::to_string(panel)}).output;
        const std::regex child(R"((0x[0-9a-f]+) [^\n]*: \(\) +(\d+)x(\d+)\+)");
        for (auto it = std::sregex_iterator(tree.begin(), tree.end(), child); it != std::sregex_iterator(); ++it)
            if (std::stoi((*it)[2]) > 1 && std::stoi((*it)[3]) > 1) return std::stoul((*it)[1], nullptr, 16);
    }
    return 0;
}

// `name` run on with numbered parts to `length` characters, as agents name
// MCP tools, events and folders.
inline std::string longName(std::string name, size_t length) {
    for (int part = 0; name.size() < length; ++part) name += "_part" + std::to_string(part);
    return name.substr(0, length);
}

// The app in a real main window on the test desktop, over a scratch home.
struct WindowFixture : ShellFixture {
    // Declared first, so it outlives the app: every warning about the app's
    // QML (a binding loop, a failed binding) while the test runs.
    QmlWarningRecorder qmlWarnings;
    std::unique_ptr<HarkwellApp> app;
    QQuickWindow* window = nullptr;

    ~WindowFixture() {
        app.reset();
        EXPECT_TRUE(qmlWarnings.warnings().isEmpty()) << qmlWarnings.joined();
    }

    // Starts the app with `arguments` and waits until its window is mapped,
    // managed by the window manager and drawn.
    // `customize` (optional) changes the app's options last.
    void start(std::vector<std::string> arguments = {}, const QByteArray& settings = "welcomeSeen=true\n",
               const std::function<void(HarkwellAppOptions&)>& customize = {}) {
        writeSettings(settings);
        // The desktop's own palette, also after an earlier test forced one.
        QGuiApplication::setPalette(QPalette());
        arguments.insert(arguments.begin(), "harkwell");
        app = makeApp(std::move(arguments), true, customize);
        window = app->mainWindow();
        ASSERT_TRUE(window);
        ASSERT_TRUE(waitFor([&] { return window->isExposed() && managed(); })) << "the main window never came up";
    }

    // The app with the desktop's real tray icon in trayer, once it is embedded.
    void startWithTrayIcon(std::vector<std::string> arguments = {}) {
        start(std::move(arguments), "welcomeSeen=true\n",
              [](HarkwellAppOptions& o) { o.trayIcon = std::make_unique<QtTrayIcon>(); });
        ASSERT_TRUE(waitFor([&] { return trayIconWindow() != 0; })) << "no tray icon";
    }

    // A real click with `button` on the tray icon.
    void clickTrayIcon(int button) const {
        windowDesktop().run({"xdotool", "mousemove", "--window", std::to_string(trayIconWindow()), "8", "8", "click",
                             std::to_string(button)});
    }

    // The tray panel, once it shows.
    QQuickWindow* shownPanel() const {
        QQuickWindow* panel = nullptr;
        waitFor([&] {
            for (QWindow* each : QGuiApplication::topLevelWindows()) {
                auto* quick = qobject_cast<QQuickWindow*>(each);
                if (quick && quick != window && quick->isExposed() && shownItem(quick, "menuBarView")) panel = quick;
            }
            return panel != nullptr;
        });
        return panel;
    }

    // Whether openbox framed the window (it then lists it as a client).
    bool managed() const {
        const std::string clients =
            windowDesktop().run({"xprop", "-root", "_NET_CLIENT_LIST"}).output;
        char id[32];
        std::snprintf(id, sizeof id, "0x%llx", static_cast<unsigned long long>(window->winId()));
        return clients.find(id) != std::string::npos;
    }

    std::string xid() const { return std::to_string(window->winId()); }

    QQuickItem* item(const QString& name) const { return shownItem(window, name); }

    // The open popup (a sheet, dialog or menu) named `name`; null while none is.
    QObject* openPopup(const QString& name) const {
        for (QObject* popup : window->findChildren<QObject*>(name))
            if (popup->property("opened").toBool()) return popup;
        return nullptr;
    }
    bool popupOpen(const QString& name) const { return openPopup(name) != nullptr; }

    QQuickItem* waitForItem(const QString& name) const {
        QQuickItem* found = nullptr;
        waitFor([&] { return (found = item(name)) != nullptr; });
        return found;
    }

    // Where an item sits on the screen once the window has stopped moving it
    // (a detection or a load can still shift the layout): the same
    // rectangle in three looks in a row. Empty when the item went away
    // meanwhile (a list rebuilt its rows).
    QRect settledGlobalRect(const QQuickItem* target) const {
        QPointer<const QQuickItem> watched(target);
        // A list's delegate scrolled away leaves the window before it goes.
        auto now = [&] {
            if (!watched || !watched->window()) return QRect();
            const QPointF topLeft = watched->mapToGlobal(QPointF(0, 0));
            return QRect(topLeft.toPoint(), QSize(qRound(watched->width()), qRound(watched->height())));
        };
        QRect last = now();
        int same = 0;
        waitFor([&] {
            QTest::qWait(30);
            const QRect r = now();
            same = r == last ? same + 1 : 0;
            last = r;
            return !watched || !watched->window() || same >= 3;
        });
        return watched && watched->window() ? last : QRect();
    }

    // Whether all of the item can be seen: inside its window and not cut
    // away by a clipping item above it (a scrolled view).
    bool inView(const QQuickItem* target) const {
        const QRect whole = windowRect(target);
        const QQuickWindow* shownIn = target->window();
        return shownIn && visibleRect(target) == whole &&
               QRect(0, 0, shownIn->width(), shownIn->height()).contains(whole);
    }

    // Turns the mouse wheel over the view that holds the item until all of
    // it can be seen, as a person scrolls to a control; false when the view
    // does not move any further.
    bool scrollIntoView(const QString& name) const {
        for (int unmoved = 0; unmoved < 3;) {
            QQuickItem* target = item(name);
            if (!target) return false;
            if (inView(target)) return true;
            const QQuickItem* view = target->parentItem();
            while (view && !view->clip()) view = view->parentItem();
            if (!view) return false;
            const QRect viewRect = settledGlobalRect(view);
            const QRect before = settledGlobalRect(target);
            const bool down = before.top() > viewRect.top();
            const QPoint at = viewRect.center();
            windowDesktop().run({"xdotool", "mousemove", std::to_string(at.x()), std::to_string(at.y()), "click",
                                 down ? "5" : "4"});
            unmoved = settledGlobalRect(target) == before ? unmoved + 1 : 0;
        }
        return false;
    }

    // A real click (through the X server) in the middle of the shown item
    // named `name`, once it is there, enabled, scrolled into view and in place.
    bool click(const QString& name) const {
        QRect at;
        const bool found = waitFor([&] {
            QQuickItem* target = item(name);
            if (!target || !target->isEnabled() || !scrollIntoView(name)) return false;
            at = settledGlobalRect(item(name));
            return !at.isEmpty();
        });
        if (found) clickAt(at.center());
        return found;
    }
    void click(const QQuickItem* target) const {
        const QRect at = settledGlobalRect(target);
        if (!at.isEmpty()) clickAt(at.center());
    }
    void clickAt(const QPoint& at) const {
        // From just beside the spot: a pointer that does not move delivers
        // no hover, and Qt then drops the press.
        windowDesktop().run({"xdotool", "mousemove", "--sync", std::to_string(at.x() + 3), std::to_string(at.y() + 3),
                             "mousemove", "--sync", std::to_string(at.x()), std::to_string(at.y()), "click", "1"});
    }

    // The in-window menu bar's `menu` > `entry`, as a person picks it.
    void chooseMenuItem(const QString& menu, const QString& entry) {
        QQuickItem* title = textItem(waitForItem("menuBar"), menu);
        ASSERT_TRUE(title) << menu.toStdString();
        click(title);
        QQuickItem* command = nullptr;
        ASSERT_TRUE(waitFor([&] {
            command = textItem(window->contentItem(), entry);
            return command && isShown(command);
        })) << entry.toStdString();
        click(command);
    }

    // A sidebar row clicked, and its section shown.
    void openSection(const QString& section) {
        ASSERT_TRUE(click("sidebarRow:" + section));
        ASSERT_TRUE(waitFor([&] { return qtext(rawValue(app->model().navigation().section())) == section; }));
    }

    // The names of the session list's shown rows, once there are `count`
    // of them (the list makes its rows as it fills).
    std::vector<QString> sessionRows(size_t count) const {
        std::vector<QString> rows;
        waitFor([&] {
            rows.clear();
            for (QQuickItem* each : sceneItems(window))
                if (each->objectName().startsWith("sessionRow:") && isShown(each)) rows.push_back(each->objectName());
            return rows.size() == count;
        });
        return rows;
    }

    // Keys as typed on the keyboard into the main window.
    void key(const std::string& keys) const {
        windowDesktop().run({"xdotool", "windowactivate", "--sync", xid()});
        waitFor([&] { return window->isActive(); });
        windowDesktop().run({"xdotool", "key", "--clearmodifiers", keys});
    }

    // Asks the window manager for a new size and waits until the window has it.
    bool resize(int width, int height) const {
        windowDesktop().run({"xdotool", "windowsize", xid(), std::to_string(width), std::to_string(height)});
        return waitFor([&] { return window->width() == width && window->height() == height; });
    }

    // The shown button's face: its most common colour, and how its title reads on it.
    Ink face(const QString& name) const {
        QQuickItem* button = waitForItem(name);
        if (!button || !scrollIntoView(name)) return {};
        button = item(name);
        settledGlobalRect(button);
        const QRect r = windowRect(button).adjusted(2, 2, -2, -2);
        return inkIn(grab(), r);
    }

    // The window drawn as it is now.
    QImage grab() const { return window->grabWindow(); }

    // Keeps the window's picture under <build>/artifacts/window-desktop;
    // returns where.
    std::string keep(const std::string& name) const {
        QString file = QString::fromStdString(name);
        file.replace(QRegularExpression("[^A-Za-z0-9]+"), "-");
        keepScreenshot(window, file, "window-desktop");
        return HARKWELL_BINARY_DIR "/artifacts/window-desktop/" + file.toStdString() + ".png";
    }
};

}  // namespace harkwell::testing

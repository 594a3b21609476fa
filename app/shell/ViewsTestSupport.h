#pragma once
// The rendered tests of the session and activity screens: the whole app
// built on a temporary data folder at the fixed clock (ShellFixture), with
// launch switches and stored events as each test needs, its main window
// rendered offscreen. Pictures are kept under <build>/artifacts/views; the
// checks read the texts and named items the window really shows.

#include <QGuiApplication>
#include <QPalette>
#include <QQmlProperty>

#include <memory>

#include "app/platform/FakeDesktopActions.h"
#include "app/shell/ShellTestSupport.h"

namespace harkwell::testing {

struct ViewsFixture : ShellFixture {
    std::shared_ptr<FakeDesktopActions> desktop = std::make_shared<FakeDesktopActions>();
    // Every warning about the app's QML while a test runs fails it.
    QmlWarningRecorder qmlWarnings;
    std::unique_ptr<HarkwellApp> app;

    // The desktop's palette before any test forced an appearance: "auto"
    // starts from it, so a dark test must not leave the next one dark.
    static const QPalette& desktopPalette() {
        static const QPalette palette = QGuiApplication::palette();
        return palette;
    }

    ViewsFixture() {
        QGuiApplication::setPalette(desktopPalette());
    }
    ~ViewsFixture() {
        app.reset();
        EXPECT_TRUE(qmlWarnings.warnings().isEmpty()) << qmlWarnings.joined();
    }

    // The app with its main window shown and drawn; the welcome screen is
    // skipped unless a test asks for it.
    QQuickWindow* launch(std::vector<std::string> arguments = {}, QByteArray settings = "welcomeSeen=true\n") {
        writeSettings(settings);
        arguments.insert(arguments.begin(), "harkwell");
        app = makeApp(std::move(arguments), true,
                      [&](HarkwellAppOptions& o) { o.model.desktopActions = desktop; });
        QQuickWindow* window = app->mainWindow();
        EXPECT_TRUE(window);
        if (!window) return nullptr;
        EXPECT_TRUE(waitFor([&] { return window->isExposed(); }));
        settle(300);
        return window;
    }

    AppModel& model() { return app->model(); }

    // One hook event `secondsAgo` before the fixed clock.
    static AgentEvent event(Provider provider, std::string sessionID, EventCategory category, std::string eventType,
                            double secondsAgo, std::optional<std::string> cwd = "/work/shop") {
        AgentEvent e;
        e.id = Uuid::random();
        e.provider = provider;
        e.category = category;
        e.eventType = std::move(eventType);
        e.sessionID = std::move(sessionID);
        e.observedAt = addSeconds(testNow, -secondsAgo);
        e.cwd = std::move(cwd);
        e.adapterVersion = "0.1.0";
        if (category == EventCategory::attentionRequested) e.attention = AttentionKind::permission;
        return e;
    }
};

// Object names that begin with `prefix`, of visible items, top to bottom.
inline QStringList shownNames(QQuickWindow* window, const QString& prefix) {
    std::vector<std::pair<double, QString>> found;
    for (QQuickItem* item : sceneItems(window)) {
        if (!item->objectName().startsWith(prefix)) continue;
        const QRectF r = sceneRect(item);
        if (isShown(item) && r.intersects(QRectF(0, 0, window->width(), window->height())))
            found.emplace_back(r.top(), item->objectName().mid(prefix.size()));
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList names;
    for (const auto& [top, name] : found) names << name;
    return names;
}

// The visible button, delegate or other control with this text, or null.
inline QQuickItem* shownControl(QQuickWindow* window, const QString& text) {
    QQuickItem* found = nullptr;
    for (QQuickItem* item : sceneItems(window)) {
        if (item->inherits("QQuickControl") && item->property("text").toString() == text && isShown(item))
            found = item;
    }
    return found;
}

// All the texts, one line, for failure messages.
inline std::string joined(const QStringList& texts) { return texts.join(" | ").toStdString(); }

// Renders the window and keeps the picture under <build>/artifacts/views/
// (and, with `readme`, under $HARKWELL_SCREENSHOTS_DIR).
inline QImage keepViewScreenshot(QQuickWindow* window, const QString& name, bool readme = false) {
    settle(150);
    return keepScreenshot(window, name, "views", readme);
}

// Types into the focused item, one key at a time.
inline void typeText(QQuickWindow* window, const char* text) {
    for (const char* c = text; *c; ++c) QTest::keyClick(window, *c);
}

// Scrolls a list to its end, keeps the picture and returns the texts then shown.
inline QStringList scrolledToEnd(QQuickWindow* window, QQuickItem* list, const QString& picture) {
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    keepViewScreenshot(window, picture);
    return visibleTexts(window);
}

// Clicks an item in its centre.
inline void click(QQuickWindow* window, QQuickItem* item) {
    ASSERT_TRUE(item);
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

}  // namespace harkwell::testing

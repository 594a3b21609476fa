#pragma once
// Shared pieces of the set-up, settings and welcome screens' rendered tests:
// the app on a scratch home and data folder with a recording desktop,
// clicking items as a user would, and keeping screenshots under
// <build>/artifacts/setup-screens/ (and, for the README's pictures, under
// $HARKWELL_SCREENSHOTS_DIR when that is set).

#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>

#include <filesystem>
#include <memory>
#include <vector>

#include "app/model/Navigation.h"
#include "app/model/IntegrationTestSupport.h"
#include "app/platform/FakeDesktopActions.h"
#include "app/shell/ShellTestSupport.h"

namespace harkwell::testing {

namespace fs = std::filesystem;

// Scrolls the nearest scrolling ancestor so that the item is in view.
inline void scrollIntoView(QQuickItem* item) {
    for (QQuickItem* up = item->parentItem(); up; up = up->parentItem()) {
        if (!up->inherits("QQuickFlickable")) continue;
        QQuickItem* content = up->property("contentItem").value<QQuickItem*>();
        if (!content) return;
        const QRectF r = item->mapRectToItem(content, QRectF(0, 0, item->width(), item->height()));
        const double view = up->height();
        const double maxY = std::max(0.0, up->property("contentHeight").toDouble() - view);
        double y = up->property("contentY").toDouble();
        if (r.top() < y || r.bottom() > y + view) y = std::clamp(r.center().y() - view / 2, 0.0, maxY);
        up->setProperty("contentY", y);
        return;
    }
}

// A click in the middle of the item, as the user's mouse would make it.
inline ::testing::AssertionResult clickOn(QQuickWindow* window, QQuickItem* item) {
    if (!item) return ::testing::AssertionFailure() << "no such item";
    if (!item->isVisible()) return ::testing::AssertionFailure() << "not visible: " << item->objectName().toStdString();
    if (!item->isEnabled()) return ::testing::AssertionFailure() << "disabled: " << item->objectName().toStdString();
    scrollIntoView(item);
    settle();
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    // What the click set off on this thread has run.
    settle();
    return ::testing::AssertionSuccess();
}

// Keeps the picture under <build>/artifacts/setup-screens/ (and, with
// `readme`, under $HARKWELL_SCREENSHOTS_DIR).
inline QImage keepPicture(QQuickWindow* window, const QString& name, bool readme = false) {
    return keepScreenshot(window, name, "setup-screens", readme);
}

// A shortcut service that accepts every choice while `accepts` holds ("off" always).
class TestHotKey final : public GlobalHotKey {
public:
    explicit TestHotKey(std::shared_ptr<bool> accepts) : accepts_(std::move(accepts)) {}
    void setAction(std::function<void()>) override {}
    bool registerChoice(HotKeyChoice choice) override { return choice == HotKeyChoice::off || *accepts_; }

private:
    std::shared_ptr<bool> accepts_;
};

// The app on a scratch home, with a recording desktop, a shortcut service, the installed
// layout's programs under /opt/harkwell and editors' programs from `editorBin`.
struct ScreensFixture : ShellFixture {
    // Every warning about the app's QML while a test runs fails it.
    QmlWarningRecorder qmlWarnings;
    std::shared_ptr<FakeDesktopActions> desktop = std::make_shared<FakeDesktopActions>();
    fs::path editorBin = fs::path(dir.filePath("editors-bin").toStdString());
    std::shared_ptr<bool> hotKeyAccepts = std::make_shared<bool>(true);

    std::unique_ptr<HarkwellApp> launch(std::vector<std::string> arguments = {"harkwell"},
                                        const std::function<void(HarkwellAppOptions&)>& customize = {}) {
        auto app = makeApp(std::move(arguments), true, [&](HarkwellAppOptions& o) {
            o.model.desktopActions = desktop;
            o.model.editorSearchPath = std::vector<std::string>{editorBin.string()};
            o.model.appProgramFolder = "/opt/harkwell/bin";
            o.model.hotKey = std::make_unique<TestHotKey>(hotKeyAccepts);
            if (customize) customize(o);
        });
        EXPECT_TRUE(IntegrationFixture::waitSettled(app->model()));
        EXPECT_TRUE(waitFor([&] { return app->mainWindow()->isExposed(); }));
        return app;
    }

    // Shows the section's screen and lets it lay out.
    static void show(HarkwellApp& app, SidebarSection section, int width = 1040, int height = 660) {
        app.mainWindow()->resize(width, height);
        app.model().navigation().setSection(section);
        settle();
    }

    ~ScreensFixture() { EXPECT_TRUE(qmlWarnings.warnings().isEmpty()) << qmlWarnings.joined(); }

    fs::path homePath() const { return fs::path(home); }
    fs::path claudeSettings() const { return homePath() / ".claude" / "settings.json"; }
    fs::path codexHooks() const { return homePath() / ".codex" / "hooks.json"; }

    // An executable file (a shell script that does nothing).
    static void program(const fs::path& path) { writeProgram(path, "exit 0"); }
};

}  // namespace harkwell::testing

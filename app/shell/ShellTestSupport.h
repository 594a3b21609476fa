#pragma once
// Shared pieces of the shell tests: the app built on a temporary data folder
// with a fake tray, fake screens and timers fired by hand, at a fixed time;
// the texts a window really shows; screenshots kept under the build folder
// (and the README's under $HARKWELL_SCREENSHOTS_DIR).

#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/model/AppTestSupport.h"
#include "app/platform/Screens.h"
#include "app/platform/TrayIcon.h"
#include "app/shell/HarkwellApp.h"
#include "app/shell/MenuBarLabel.h"
#include "app/shell/SettleTestSupport.h"
#include "app/views/DelayTimer.h"

namespace harkwell::testing {

struct TrayState {
    bool available = true;
    bool visible = false;
    QString toolTip;
    QImage image;  // 22 pixels, as most tray hosts draw it
    std::optional<QRect> geometry;
    QMenu* menu = nullptr;
};

class FakeTrayIcon final : public TrayIcon {
public:
    explicit FakeTrayIcon(std::shared_ptr<TrayState> state) : state_(std::move(state)) {}
    bool available() const override { return state_->available; }
    void setIcon(const QIcon& icon) override { state_->image = icon.pixmap(22, 22).toImage(); }
    void setToolTip(const QString& text) override { state_->toolTip = text; }
    void setVisible(bool visible) override { state_->visible = visible; }
    void setContextMenu(QMenu* menu) override { state_->menu = menu; }
    std::optional<QRect> geometry() const override { return state_->geometry; }
    void click() { emit clicked(); }

private:
    std::shared_ptr<TrayState> state_;
};

class FakeScreens final : public ScreenSource {
public:
    std::optional<ScreenRecord> record = ScreenRecord{{0, 0, 1280, 800}, {0, 24, 1280, 776}, 0, {}, {}, 24};
    std::optional<ScreenRecord> primary() const override { return record; }
    void change(std::optional<ScreenRecord> next) {
        record = next;
        emit changed();
    }
};

// Every timer the app makes; the test fires the pending ones.
struct Timers {
    struct Slot {
        std::function<void()> pending;
        int delay = 0;
    };
    std::vector<std::shared_ptr<Slot>> timerSlots;

    IslandController::TimerFactory factory() {
        return [this] {
            struct Timer final : DelayTimer {
                std::shared_ptr<Slot> slot;
                void start(int ms, std::function<void()> fire) override {
                    slot->pending = std::move(fire);
                    slot->delay = ms;
                }
                void cancel() override { slot->pending = nullptr; }
            };
            auto timer = std::make_unique<Timer>();
            timer->slot = std::make_shared<Slot>();
            timerSlots.push_back(timer->slot);
            return std::unique_ptr<DelayTimer>(std::move(timer));
        };
    }
    // Fires every pending timer with this delay; how many fired.
    int fire(int delay) {
        int fired = 0;
        for (auto& slot : timerSlots) {
            if (slot->pending && slot->delay == delay) {
                auto f = std::exchange(slot->pending, nullptr);
                f();
                ++fired;
            }
        }
        return fired;
    }
    bool pending(int delay) const {
        for (const auto& slot : timerSlots)
            if (slot->pending && slot->delay == delay) return true;
        return false;
    }
};

// 2027-01-15 08:00:00 UTC.
inline const Date testNow = dateFromUnixSeconds(1'800'000'000);

struct ShellFixture : AppFixture {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(testNow);
    std::shared_ptr<TrayState> tray = std::make_shared<TrayState>();
    FakeScreens* screens = nullptr;  // owned by the app once built
    Timers timers;

    // `customize` (optional) changes the options last, before the app is built.
    std::unique_ptr<HarkwellApp> makeApp(std::vector<std::string> arguments = {"harkwell"}, bool openWindow = true,
                                         const std::function<void(HarkwellAppOptions&)>& customize = {}) {
        HarkwellAppOptions o;
        o.model = options(std::move(arguments));
        o.model.clock = clock;
        o.trayIcon = std::make_unique<FakeTrayIcon>(tray);
        auto fakeScreens = std::make_unique<FakeScreens>();
        screens = fakeScreens.get();
        o.screens = std::move(fakeScreens);
        o.timers = timers.factory();
        o.openMainWindowAtLaunch = openWindow;
        if (customize) customize(o);
        auto app = std::make_unique<HarkwellApp>(std::move(o));
        EXPECT_TRUE(waitFor([&] { return app->model().started(); }));
        return app;
    }

    // An event `secondsAgo` before the fixed clock.
    void spoolAt(std::string sessionID, EventCategory category, int secondsAgo,
                 std::optional<AttentionKind> attention = std::nullopt, std::string cwd = "/work/project") {
        AgentEvent e = hookEvent(std::move(sessionID), category, testNow - std::chrono::seconds(secondsAgo), attention);
        e.cwd = std::move(cwd);
        spool(e);
    }

    // Runs one ingestion pass and waits for its end.
    void ingest(AppModel& model) {
        bool done = false;
        model.ingestNow("test", [&] { done = true; });
        ASSERT_TRUE(waitFor([&] { return done; }));
    }
};

// The window-relative rectangle an item covers, as laid out, and in the
// window's whole pixels.
inline QRectF sceneRect(const QQuickItem* item) {
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}
inline QRect windowRect(const QQuickItem* item) { return sceneRect(item).toAlignedRect(); }

// The texts a window shows (under `root` when given, only while it and
// every item above it are visible): every visible, not fully transparent
// text item, selectable ones included, that lies at least partly inside the
// window.
inline QStringList visibleTexts(QQuickWindow* window, QQuickItem* root = nullptr) {
    QStringList texts;
    const QRectF bounds(0, 0, window->width(), window->height());
    std::function<void(QQuickItem*, double)> walk = [&](QQuickItem* item, double opacity) {
        if (!item->isVisible()) return;
        opacity *= item->opacity();
        if (opacity <= 0.01) return;
        const QVariant text = item->property("text");
        if (text.isValid() && text.typeId() == QMetaType::QString && !text.toString().isEmpty() &&
            (item->inherits("QQuickText") || item->inherits("QQuickTextEdit"))) {
            const QRectF r = sceneRect(item);
            // Inside the window and not cut away by a clipping ancestor.
            bool shown = r.intersects(bounds) && item->width() > 0 && item->height() > 0;
            for (QQuickItem* up = item->parentItem(); shown && up; up = up->parentItem()) {
                if (up->clip() && !sceneRect(up).intersects(r)) shown = false;
            }
            if (shown) texts << text.toString();
        }
        for (QQuickItem* child : item->childItems()) walk(child, opacity);
    };
    if (!root) root = window->contentItem();
    for (QQuickItem* up = root; up; up = up->parentItem())
        if (!up->isVisible()) return texts;
    walk(root, 1.0);
    return texts;
}

// Every item of the window's scene (delegates included), depth first.
inline std::vector<QQuickItem*> sceneItems(QQuickWindow* window) {
    std::vector<QQuickItem*> items;
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
        items.push_back(item);
        for (QQuickItem* child : item->childItems()) walk(child);
    };
    walk(window->contentItem());
    return items;
}

// Items named `name` under `root` (the window's whole scene when absent), depth first.
inline std::vector<QQuickItem*> namedItems(QQuickWindow* window, const QString& name, QQuickItem* root = nullptr) {
    std::vector<QQuickItem*> found;
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
        if (item->objectName() == name) found.push_back(item);
        for (QQuickItem* child : item->childItems()) walk(child);
    };
    walk(root ? root : window->contentItem());
    return found;
}

// Whether the item and every item above it are visible.
inline bool isShown(const QQuickItem* item) {
    for (const QQuickItem* up = item; up; up = up->parentItem())
        if (!up->isVisible()) return false;
    return true;
}

// The first visible item named `name` (under `root`), or null.
inline QQuickItem* shownItem(QQuickWindow* window, const QString& name, QQuickItem* root = nullptr) {
    for (QQuickItem* item : namedItems(window, name, root))
        if (isShown(item)) return item;
    return nullptr;
}

// Renders the window and keeps the picture under <build>/artifacts/<folder>/;
// with `readme`, also under $HARKWELL_SCREENSHOTS_DIR when that is set (the
// README's pictures, drawn again by scripts/screenshots.sh).
inline QImage keepScreenshot(QQuickWindow* window, const QString& name, const QString& folder = "shell",
                             bool readme = false) {
    QImage image = window->grabWindow();
    const QString artifacts = QStringLiteral(HARKWELL_BINARY_DIR "/artifacts/") + folder;
    QDir().mkpath(artifacts);
    image.save(artifacts + "/" + name + ".png");
    const QString docs = qEnvironmentVariable("HARKWELL_SCREENSHOTS_DIR");
    if (readme && !docs.isEmpty()) {
        QDir().mkpath(docs);
        // Small files: the empty rows at the bottom cut off, three quarters of the size.
        const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
        const QRgb background = rgb.pixel(rgb.width() - 1, rgb.height() - 1);
        int last = rgb.height() - 1;
        auto blank = [&](int y) {
            for (int x = 0; x < rgb.width(); ++x)
                if (rgb.pixel(x, y) != background) return false;
            return true;
        };
        while (last > 0 && blank(last)) --last;
        rgb.copy(0, 0, rgb.width(), std::min(rgb.height(), last + 17))
            .scaledToWidth(rgb.width() * 3 / 4, Qt::SmoothTransformation)
            .save(docs + "/" + name + ".png", "PNG", 9);
    }
    return image;
}

// Records every warning about the app's QML (a binding loop, a binding that
// failed, a type that did not load) while it lives; the messages still reach
// standard error.
class QmlWarningRecorder {
public:
    QmlWarningRecorder() : outer_(current()) {
        current() = this;
        previous_ = qInstallMessageHandler(&QmlWarningRecorder::handle);
    }
    ~QmlWarningRecorder() {
        qInstallMessageHandler(previous_);
        current() = outer_;
    }
    QmlWarningRecorder(const QmlWarningRecorder&) = delete;
    QmlWarningRecorder& operator=(const QmlWarningRecorder&) = delete;

    const QStringList& warnings() const { return warnings_; }
    std::string joined() const { return warnings_.join("\n").toStdString(); }

private:
    static QmlWarningRecorder*& current() {
        static QmlWarningRecorder* recorder = nullptr;
        return recorder;
    }
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        QmlWarningRecorder* self = current();
        if (self && type != QtDebugMsg && type != QtInfoMsg && text.contains("qrc:/Harkwell/")) self->warnings_ << text;
        if (self && self->previous_) self->previous_(type, context, text);
        else std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
    }

    QmlWarningRecorder* outer_;
    QtMessageHandler previous_ = nullptr;
    QStringList warnings_;
};

}  // namespace harkwell::testing

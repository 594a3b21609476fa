#pragma once
// How the rendered tests wait for the app to come to rest after a step: not
// for a time (a loaded two-core machine makes any time too short) but until
// the work the step queued has run, no window has a layout pass pending and
// every animation has reached its end. The animations run on a clock of the
// tests' own that follows real time, so they play while a test waits for
// something else, and settle() moves that clock past their end instead of
// sleeping through them.

#include <QAnimationDriver>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTimer>
#include <QWindow>
#include <QtQuickTest/quicktest.h>

#include <gtest/gtest.h>

#include "app/model/AppTestSupport.h"

namespace harkwell::testing {

class TestAnimationClock final : public QAnimationDriver {
public:
    // The process's clock, installed on first use: the tests' main() asks
    // for it right after it builds the application.
    static TestAnimationClock& instance() {
        static TestAnimationClock* clock = [] {
            auto* c = new TestAnimationClock(QCoreApplication::instance());
            c->install();
            return c;
        }();
        return *clock;
    }

    qint64 elapsed() const override { return real_.elapsed() + skipped_; }

    // Moves the clock far past the end of every running animation. Only one
    // that loops for ever (a busy indicator) still runs afterwards.
    void runAnimationsToTheirEnd() {
        if (!isRunning()) return;
        skipped_ += 3'600'000;
        advance();
    }

protected:
    void start() override {
        QAnimationDriver::start();
        ticks_.start();
    }
    void stop() override {
        ticks_.stop();
        QAnimationDriver::stop();
    }

private:
    explicit TestAnimationClock(QObject* parent) : QAnimationDriver(parent) {
        real_.start();
        ticks_.setInterval(16);
        ticks_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticks_, &QTimer::timeout, this, [this] { advance(); });
    }

    QElapsedTimer real_;
    qint64 skipped_ = 0;
    QTimer ticks_;
};

// Delivers every event posted so far: a marker posted at the lowest priority
// comes after all of them, and after those they post at a higher one.
inline void deliverPostedEvents() {
    static const auto markerType = static_cast<QEvent::Type>(QEvent::registerEventType());
    struct Marker final : QObject {
        bool reached = false;
        bool event(QEvent* e) override {
            if (e->type() != markerType) return QObject::event(e);
            reached = true;
            return true;
        }
    } marker;
    QCoreApplication::postEvent(&marker, new QEvent(markerType), Qt::LowEventPriority - 1);
    while (!marker.reached) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// One look at the windows: animations moved to their end, and whether a
// shown window is still to be exposed or has a layout pass pending.
inline bool windowsAtRest() {
    TestAnimationClock::instance().runAnimationsToTheirEnd();
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        auto* quick = qobject_cast<QQuickWindow*>(window);
        if (!quick || !quick->isVisible()) continue;
        if (!quick->isExposed() || QQuickTest::qIsPolishScheduled(quick)) return false;
    }
    return true;
}

// Waits until the app is at rest: what a window shows is then final, and
// whatever a step queued has run, so a check that nothing else happened may
// follow. Work on other threads is not covered: wait for its own result.
inline void settle() {
    int restingLooks = 0;
    // Two looks in a row with nothing to do: work a look set off has also run.
    const bool atRest = waitFor([&] {
        deliverPostedEvents();
        restingLooks = windowsAtRest() ? restingLooks + 1 : 0;
        return restingLooks >= 2;
    });
    EXPECT_TRUE(atRest) << "the app never came to rest";
}

// The spelling with a time, kept for callers written before: the time is
// not waited for.
inline void settle(int /*milliseconds*/) { settle(); }

}  // namespace harkwell::testing

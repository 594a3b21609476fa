#pragma once
// The app's DelayTimer: a single-shot Qt timer on the main thread.

#include <QTimer>

#include "app/views/DelayTimer.h"

namespace harkwell {

class QtDelayTimer final : public DelayTimer {
public:
    QtDelayTimer() {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // The call may start the timer again; take it out first.
            auto fire = std::exchange(fire_, nullptr);
            if (fire) fire();
        });
    }
    void start(int milliseconds, std::function<void()> fire) override {
        fire_ = std::move(fire);
        timer_.start(milliseconds);
    }
    void cancel() override {
        timer_.stop();
        fire_ = nullptr;
    }

private:
    QTimer timer_;
    std::function<void()> fire_;
};

}  // namespace harkwell

/*
 * Arms a one-shot timer on a boot-time timerfd that a socket notifier watches: start stores the
 * callback and sets the descriptor, and expired drains it and runs the callback. Without a
 * descriptor, start falls back to a Qt single-shot timer.
 */
#include "app/model/ContinuousTimer.h"

#include <QTimer>

#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdint>

namespace harkwell {

ContinuousTimer::ContinuousTimer(QObject* parent) : QObject(parent) {
    fd_ = ::timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd_ >= 0) {
        notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
        connect(notifier_.get(), &QSocketNotifier::activated, this, &ContinuousTimer::expired);
    }
}

ContinuousTimer::~ContinuousTimer() {
    // The notifier goes first so it never watches a descriptor already closed.
    notifier_.reset();
    if (fd_ >= 0) ::close(fd_);
}

void ContinuousTimer::start(std::chrono::milliseconds interval, std::function<void()> fire) {
    fire_ = std::move(fire);
    if (fd_ < 0) {
        // No boot-time timer (very old kernel): the monotonic clock still keeps time while awake.
        QTimer::singleShot(interval, this, [this] {
            if (auto f = std::move(fire_)) f();
        });
        return;
    }
    itimerspec spec{};
    auto ms = std::max<int64_t>(interval.count(), 1);  // zero would disarm
    // For 1500 ms this sets 1 s and 500,000,000 ns.
    spec.it_value.tv_sec = static_cast<time_t>(ms / 1000);
    spec.it_value.tv_nsec = static_cast<long>((ms % 1000) * 1'000'000);
    ::timerfd_settime(fd_, 0, &spec, nullptr);
}

void ContinuousTimer::expired() {
    uint64_t expirations = 0;
    // Reading clears the expiration count so the notifier stops signalling; the non-blocking
    // descriptor ends the loop.
    while (::read(fd_, &expirations, sizeof expirations) > 0) {
    }
    // Moving the callback out empties fire_, so a later activation without a new start calls
    // nothing.
    if (auto f = std::move(fire_)) f();
}

}  // namespace harkwell

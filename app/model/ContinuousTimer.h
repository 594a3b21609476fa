#pragma once
// A one-shot timer on the boot-time clock, which keeps counting while the
// machine sleeps: after a long sleep the periodic pass runs right after wake
// instead of a full interval later.

#include <QObject>
#include <QSocketNotifier>

#include <chrono>
#include <functional>
#include <memory>

namespace harkwell {

class ContinuousTimer final : public QObject {
    Q_OBJECT
public:
    explicit ContinuousTimer(QObject* parent = nullptr);
    ~ContinuousTimer() override;

    // Calls `fire` once, `interval` from now (replacing an earlier request).
    void start(std::chrono::milliseconds interval, std::function<void()> fire);

private:
    void expired();

    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void()> fire_;
};

}  // namespace harkwell

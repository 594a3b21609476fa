#pragma once
// A one-shot delay that can be cancelled: the Island's shrink and flash wait
// on one. The app uses a Qt timer; tests fire it by hand.

#include <functional>

namespace harkwell {

class DelayTimer {
public:
    virtual ~DelayTimer() = default;
    // Calls `fire` once after `milliseconds`, replacing a pending call.
    virtual void start(int milliseconds, std::function<void()> fire) = 0;
    // Drops the pending call, if any; it never runs.
    virtual void cancel() = 0;
};

}  // namespace harkwell

#pragma once
// Places the Island panel and applies the sizes its view reports: growth at
// once, a shrink only after the collapse animation had time to play inside
// the larger panel, and every new report cancels a shrink still pending.

#include <functional>
#include <memory>
#include <optional>

#include "app/views/DelayTimer.h"
#include "app/views/IslandRules.h"

namespace harkwell {

class IslandSizer {
public:
    using ApplyFrame = std::function<void(const IslandRect&)>;

    IslandSizer(std::unique_ptr<DelayTimer> shrinkTimer, ApplyFrame apply);

    // `screen` is the primary screen, none when there is no screen at all
    // (then nothing changes and nothing is cancelled).
    void resize(const std::optional<ScreenRecord>& screen, IslandSize size, bool now);

    // The frame last applied; empty before the first.
    const IslandRect& frame() const { return frame_; }

private:
    void apply(const IslandRect& frame);

    std::unique_ptr<DelayTimer> shrinkTimer_;
    ApplyFrame apply_;
    IslandRect frame_;
};

}  // namespace harkwell

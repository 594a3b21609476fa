/*
 * Turns a reported Island size into a frame on the given screen and applies it at once or after
 * the shrink delay.
 */
#include "app/views/IslandSizer.h"

namespace harkwell {

IslandSizer::IslandSizer(std::unique_ptr<DelayTimer> shrinkTimer, ApplyFrame apply)
    : shrinkTimer_(std::move(shrinkTimer)), apply_(std::move(apply)) {}

void IslandSizer::resize(const std::optional<ScreenRecord>& screen, IslandSize size, bool now) {
    if (!screen) return;
    const IslandRect target = islandFrame(*screen, size);
    // Cancelling first lets an immediate apply drop a pending shrink; the comparison uses the last
    // applied frame, not a pending target.
    shrinkTimer_->cancel();
    if (islandResize({frame_.width, frame_.height}, size, now) == IslandResize::now) {
        apply(target);
        return;
    }
    // The target is fixed now; a later report replaces the whole shrink.
    shrinkTimer_->start(islandShrinkDelayMs, [this, target] { apply(target); });
}

void IslandSizer::apply(const IslandRect& frame) {
    frame_ = frame;
    apply_(frame);
}

}  // namespace harkwell

/*
 * Runs queued delivery items one at a time, handing each its unresponsive flag and a callback that
 * clears running_ and resumes the loop.
 */
#include "app/model/DeliveryQueue.h"

#include <utility>

namespace harkwell {

void DeliveryQueue::push(std::vector<Item> items) {
    for (Item& item : items) items_.push_back(std::move(item));
    run();
}

void DeliveryQueue::run() {
    // A callback fired inside item() returns here, and the outer loop takes the next item instead
    // of nesting.
    if (inLoop_) return;
    inLoop_ = true;
    while (!running_ && !items_.empty()) {
        Item item = std::move(items_.front());
        items_.pop_front();
        const bool unresponsive = unresponsive_ > 0;
        if (unresponsive) --unresponsive_;
        running_ = true;
        item(unresponsive, [this](bool timedOut) {
            // Everything that waited through the time-out fails at once.
            if (timedOut) unresponsive_ = items_.size();
            running_ = false;
            run();
        });
    }
    inLoop_ = false;
}

}  // namespace harkwell

#pragma once
// Where the notifications of ingestion passes wait for the notification
// server. A pass queues its records and ends, so the next pass (and the event
// that started it) never waits for a server that is slow to answer. Items run
// one at a time, in the order they were queued.
//
// A server that lets one delivery time out is taken as unresponsive for
// everything queued by then: those items are told to fail at once instead of
// each waiting out a time-out of its own. Items queued afterwards ask the
// server again.

#include <cstddef>
#include <deque>
#include <functional>
#include <vector>

namespace harkwell {

class DeliveryQueue {
public:
    // Calls `finished` once, at once or later; `timedOut` says that the
    // server did not answer in time.
    using Finished = std::function<void(bool timedOut)>;
    // `unresponsive`: an earlier item timed out while this one waited, so it
    // must not ask the server.
    using Item = std::function<void(bool unresponsive, Finished finished)>;

    // Appends the items and starts them unless an item is running.
    void push(std::vector<Item> items);
    // An item is running or waiting.
    bool busy() const { return running_ || !items_.empty(); }

private:
    void run();

    std::deque<Item> items_;
    // How many of the items at the front are to fail without asking.
    size_t unresponsive_ = 0;
    bool running_ = false;
    // Items that finish at once are looped rather than nested.
    bool inLoop_ = false;
};

}  // namespace harkwell

#pragma once
// Asynchronous steps run one after another on the main thread.

#include <cstddef>
#include <functional>
#include <memory>

namespace harkwell {

// Runs step(0) ... step(count - 1) one after another, then `done`. Each step
// calls its `next` once when it has finished, at once or later; steps that
// finish at once are looped rather than nested, so thousands of them cannot
// exhaust the stack.
inline void runInSequence(size_t count, std::function<void(size_t index, std::function<void()> next)> step,
                          std::function<void()> done) {
    struct Sequence : std::enable_shared_from_this<Sequence> {
        size_t count = 0;
        size_t index = 0;
        std::function<void(size_t, std::function<void()>)> step;
        std::function<void()> done;
        bool inLoop = false;
        bool resumed = false;

        void advance() {
            if (inLoop) {
                resumed = true;
                return;
            }
            inLoop = true;
            auto self = shared_from_this();
            do {
                resumed = false;
                if (index >= count) {
                    inLoop = false;
                    auto finished = std::move(done);
                    if (finished) finished();
                    return;
                }
                step(index++, [self] { self->advance(); });
            } while (resumed);
            inLoop = false;
        }
    };
    auto sequence = std::make_shared<Sequence>();
    sequence->count = count;
    sequence->step = std::move(step);
    sequence->done = std::move(done);
    sequence->advance();
}

}  // namespace harkwell

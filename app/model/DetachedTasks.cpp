#include "app/model/DetachedTasks.h"

#include "app/model/Detached.h"

namespace harkwell {

QThreadPool* outsideWorldPool() {
    static QThreadPool* const pool = new QThreadPool;
    return pool;
}

DetachedTasks::DetachedTasks() : replies_(std::make_unique<QObject>()) { pool_.setMaxThreadCount(2); }

DetachedTasks::~DetachedTasks() {
    // Nothing new starts; running work finishes and posts to replies_, whose
    // deletion then discards those posts.
    pool_.clear();
    pool_.waitForDone();
    replies_.reset();
}

void DetachedTasks::detached(std::function<void()> work, std::function<void()> then) {
    runDetached<bool>(
        replies_.get(), WorkPriority::userInitiated,
        [work = std::move(work)] {
            work();
            return true;
        },
        [then = std::move(then)](bool) { then(); }, &pool_);
}

}  // namespace harkwell

#include "app/model/DetachedTasks.h"

#include <QMetaObject>

namespace harkwell {

DetachedTasks::DetachedTasks() : replies_(std::make_unique<QObject>()) { pool_.setMaxThreadCount(2); }

DetachedTasks::~DetachedTasks() {
    // Nothing new starts; running work finishes and posts to replies_, whose
    // deletion then discards those posts.
    pool_.clear();
    pool_.waitForDone();
    replies_.reset();
}

void DetachedTasks::detached(std::function<void()> work, std::function<void()> then) {
    QObject* replies = replies_.get();
    pool_.start([replies, work = std::move(work), then = std::move(then)]() mutable {
        work();
        QMetaObject::invokeMethod(replies, std::move(then), Qt::QueuedConnection);
    });
}

}  // namespace harkwell

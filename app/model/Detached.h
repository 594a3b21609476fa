#pragma once
// Background work of the app's flows (planning and applying a set-up, the
// test event's child process, agent detection): the work runs on a pool
// thread with copies of what it needs and hands one value back to the main
// thread, which alone changes the model.
//
// Two pools. Qt's global pool holds the app's own bounded work (opening the
// store, planning and applying a set-up), which quitting waits for:
// QCoreApplication's destructor does. Work that waits on the world outside
// the app (a child program, a folder that may sit on a stalled mount) goes
// to outsideWorldPool(), which nothing waits for, so a hook program that
// hangs cannot hold a Quit or a logout back.

#include <QFutureWatcher>
#include <QObject>
#include <QPromise>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>

namespace harkwell {

// Queue order in the pool: what the user is waiting for goes first.
enum class WorkPriority { utility = 0, userInitiated = 1 };

// The pool for work that waits on the outside world. It is never destroyed
// (a QThreadPool's destructor waits for its work); what still runs there
// when the app ends ends with the process. Its work must hold copies only.
QThreadPool* outsideWorldPool();

// Runs `work` on `pool` (the global one by default), then `done` with its value
// on `context`'s thread. When `context` is destroyed first, `done` never runs;
// the work still ends on its own. `work` must not throw and must touch nothing
// that `context` owns.
template <class T>
void runDetached(QObject* context, WorkPriority priority, std::function<T()> work, std::function<void(T)> done,
                 QThreadPool* pool = QThreadPool::globalInstance()) {
    auto result = std::make_shared<std::optional<T>>();
    auto promise = std::make_shared<QPromise<void>>();
    auto* watcher = new QFutureWatcher<void>(context);
    QObject::connect(watcher, &QFutureWatcher<void>::finished, context, [watcher, result, done = std::move(done)] {
        watcher->deleteLater();
        if (*result) done(std::move(**result));
    });
    watcher->setFuture(promise->future());
    promise->start();
    pool->start(
        [promise, result, work = std::move(work)] {
            *result = work();
            // Publishes the value: the watcher reads it only after this.
            promise->finish();
        },
        static_cast<int>(priority));
}

}  // namespace harkwell

#pragma once
// Background steps of the model's flows (the terminal jump's process-table
// walk and editor lookup): work runs on a small thread pool of its own, its
// continuation back on the owning (main) thread as a queued call. Destroying
// the executor waits for running work and drops continuations not yet run,
// so none reaches a model that is gone.

#include <QObject>
#include <QThreadPool>

#include <memory>

#include "core/terminal/TerminalJumper.h"

namespace harkwell {

class DetachedTasks final : public JumpExecutor {
public:
    DetachedTasks();
    ~DetachedTasks() override;
    DetachedTasks(const DetachedTasks&) = delete;
    DetachedTasks& operator=(const DetachedTasks&) = delete;

    void detached(std::function<void()> work, std::function<void()> then) override;

private:
    QThreadPool pool_;
    std::unique_ptr<QObject> replies_;  // lives on the owning thread; queued continuations target it
};

}  // namespace harkwell

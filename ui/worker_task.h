#pragma once

#include "commands/draw_job.h"
#include "engine/rewriting.h"

#include <QObject>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <thread>

namespace ramivex {

// One piece of work on a worker thread of its own, with the progress it reports and the
// cancel request it obeys. `work` gets the callback to hand to the engine and returns false
// when it stopped early. When it has returned or thrown, `ended` runs on the thread that
// created the task, from that thread's event loop; it never runs once the task is destroyed.
// A thread that cannot be started counts as work that threw: Ended() is then true at once and
// `ended` still runs from the event loop.
//
// Destroying the task cancels the work and waits for the thread, so whatever `work` refers to
// must outlive the task.
class WorkerTask final {
public:
    using Work = std::function<bool(const ProgressCallback& progress)>;

    WorkerTask(Work work, std::function<void()> ended);
    ~WorkerTask();

    WorkerTask(const WorkerTask&) = delete;
    WorkerTask& operator=(const WorkerTask&) = delete;

    TaskProgress& Progress() { return progress_; }

    void Cancel() { progress_.Cancel(); }

    // Returns once the work has returned or thrown.
    void Wait();

    // True once the work has returned or thrown; then Finished() and Failure() hold.
    bool Ended() const { return ended_.load(); }

    // What the work returned: false when it stopped early or threw.
    bool Finished() const { return finished_; }

    // The exception the work threw, if any.
    std::exception_ptr Failure() const { return failure_; }

private:
    TaskProgress progress_;
    std::atomic<bool> ended_ { false };
    bool finished_ = false;
    std::exception_ptr failure_;
    // Receives the end on the creating thread; deleted before the thread is joined would
    // lose it, so it goes after the join.
    std::unique_ptr<QObject> receiver_;
    std::thread thread_;
};

} // namespace ramivex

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

    // When the work starts: at once, or at Start(), so that the creator can make ready what
    // must be in place before the first report (a progress dialog that may cancel).
    enum class Begin { Now, AtStart };

    WorkerTask(Work work, std::function<void()> ended, Begin begin = Begin::Now);
    ~WorkerTask();

    WorkerTask(const WorkerTask&) = delete;
    WorkerTask& operator=(const WorkerTask&) = delete;

    TaskProgress& Progress() { return progress_; }

    // Starts the work of a task made with Begin::AtStart; does nothing once it has started.
    // Until then the work has not run, Ended() is false and `ended` does not run; a cancel
    // made before is seen at the work's first report.
    void Start();

    void Cancel() { progress_.Cancel(); }

    // Returns once the work has returned or thrown, or at once when it was never started.
    void Wait();

    // True once the work has returned or thrown; then Finished() and Failure() hold.
    bool Ended() const { return ended_.load(); }

    // What the work returned: false when it stopped early or threw, or has not ended. Like
    // Failure(), it reads the end first: a thread that sees the end sees everything the work
    // wrote before it, without relying on the event queue's locks to order the two.
    bool Finished() const { return ended_.load() && finished_; }

    // The exception the work threw, if any; none while it has not ended.
    std::exception_ptr Failure() const { return ended_.load() ? failure_ : nullptr; }

private:
    Work work_;
    std::function<void()> whenEnded_;
    bool started_ = false;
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

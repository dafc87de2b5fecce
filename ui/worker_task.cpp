#include "ui/worker_task.h"

#include <QMetaObject>

#include <utility>

namespace ramivex {

WorkerTask::WorkerTask(Work work, std::function<void()> ended)
    : receiver_(std::make_unique<QObject>())
{
    const auto announce = [this, ended = std::move(ended)] {
        // Posting is safe from any thread; the call is dropped if the receiver is gone.
        QMetaObject::invokeMethod(receiver_.get(), ended, Qt::QueuedConnection);
    };
    try {
        thread_ = std::thread([this, work = std::move(work), announce] {
            try {
                finished_ = work([this](std::uint64_t done) { return progress_.Report(done); });
            } catch (...) {
                failure_ = std::current_exception();
            }
            ended_.store(true);
            announce();
        });
    } catch (...) {
        failure_ = std::current_exception();
        ended_.store(true);
        announce();
    }
}

void WorkerTask::Wait()
{
    if (thread_.joinable())
        thread_.join();
}

WorkerTask::~WorkerTask()
{
    progress_.Cancel();
    Wait();
    // The end posted before the join is dropped with the receiver.
    receiver_.reset();
}

} // namespace ramivex

#include "ui/worker_task.h"

#include <QMetaObject>

#include <utility>

namespace ramivex {

WorkerTask::WorkerTask(Work work, std::function<void()> ended, Begin begin)
    : work_(std::move(work))
    , whenEnded_(std::move(ended))
    , receiver_(std::make_unique<QObject>())
{
    if (begin == Begin::Now)
        Start();
}

void WorkerTask::Start()
{
    if (started_)
        return;
    started_ = true;
    const auto announce = [this] {
        // Posting is safe from any thread; the call is dropped if the receiver is gone.
        QMetaObject::invokeMethod(receiver_.get(), whenEnded_, Qt::QueuedConnection);
    };
    try {
        thread_ = std::thread([this, announce] {
            try {
                finished_ = work_([this](std::uint64_t done) { return progress_.Report(done); });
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

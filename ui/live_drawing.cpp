#include "ui/live_drawing.h"

#include "ui/worker_task.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include <utility>

namespace ramivex {

// One redraw on the worker: the job and the canvas it draws on outlive the task.
struct LiveDrawing::Run {
    FractalJob job;
    Rewriting rewriting;
    Bitmap canvas;
    DrawResult result;
    std::unique_ptr<WorkerTask> task;

    Run(FractalJob drawnJob, Rewriting built, int width, int height)
        : job(std::move(drawnJob))
        , rewriting(std::move(built))
        , canvas(width, height)
    {
    }
};

LiveDrawing::LiveDrawing(QObject* parent)
    : QObject(parent)
{
    pause_.setSingleShot(true);
    // A coarse timer may end the pause up to 5% early or late.
    pause_.setTimerType(Qt::PreciseTimer);
    pause_.setInterval(kPauseMs);
    connect(&pause_, &QTimer::timeout, this, [this] {
        if (busy && busy()) {
            pause_.start();
            return;
        }
        DrawNow();
    });
}

// The running redraw is cancelled and waited for, as its task is destroyed.
LiveDrawing::~LiveDrawing() = default;

void LiveDrawing::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    if (enabled) {
        if (textBox_)
            text_ = textBox_->toPlainText();
        Edited();
    } else {
        Stop();
    }
}

// A highlighter's change of colours also reports a change of the text, so the text is
// compared with the one last seen; only while enabled, so that nothing is copied otherwise.
void LiveDrawing::Watch(QPlainTextEdit* box)
{
    textBox_ = box;
    connect(box, &QPlainTextEdit::textChanged, this, [this] {
        if (!enabled_)
            return;
        QString now = textBox_->toPlainText();
        if (now == text_)
            return;
        text_ = std::move(now);
        emit edited();
        Edited();
    });
}

void LiveDrawing::Watch(QLineEdit* box)
{
    connect(box, &QLineEdit::textChanged, this, [this] {
        if (!enabled_)
            return;
        emit edited();
        Edited();
    });
}

void LiveDrawing::Edited()
{
    if (!enabled_ || suspensions_ > 0)
        return;
    if (run_)
        run_->task->Cancel();
    startWhenStopped_ = false;
    pause_.start();
}

void LiveDrawing::DrawNow()
{
    if (!enabled_ || suspensions_ > 0)
        return;
    pause_.stop();
    if (run_) {
        run_->task->Cancel();
        startWhenStopped_ = true;
        return;
    }
    Start();
}

void LiveDrawing::Stop()
{
    pause_.stop();
    startWhenStopped_ = false;
    if (run_)
        run_->task->Cancel();
}

void LiveDrawing::Start()
{
    ended_.reset();
    if (!readPlan)
        return;
    Plan plan = readPlan();
    if (plan.error.IsError()) {
        if (showFault)
            showFault(plan.error);
        emit faulted();
        return;
    }
    run_ = std::make_unique<Run>(
        std::move(plan.job), std::move(*plan.rewriting), plan.width, plan.height);
    Run& run = *run_;
    run.task = std::make_unique<WorkerTask>(
        [&run](const ProgressCallback& progress) {
            run.result = DrawJob(run.canvas, run.job, run.rewriting, progress);
            return run.result.finished;
        },
        [this] { Ended(); });
}

// A cancelled redraw, or one that failed, leaves the picture as it was: the next edit or
// pause draws again.
void LiveDrawing::Ended()
{
    ended_ = std::move(run_);
    Run& run = *ended_;
    const bool shown = run.task->Finished() && !run.task->Progress().CancelRequested();
    if (shown && busy && busy()) {
        pause_.start();
    } else if (shown && enabled_ && suspensions_ == 0) {
        if (show)
            show(run.job, std::move(run.canvas), run.result);
        emit drawn();
    }
    // Started from the event loop: the task that has just ended is still delivering its end.
    if (startWhenStopped_)
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!startWhenStopped_ || run_)
                    return;
                startWhenStopped_ = false;
                Start();
            },
            Qt::QueuedConnection);
}

LiveDrawing::Suspension::Suspension(LiveDrawing& drawing)
    : drawing_(drawing)
{
    drawing_.Stop();
    ++drawing_.suspensions_;
}

LiveDrawing::Suspension::~Suspension()
{
    --drawing_.suspensions_;
}

} // namespace ramivex

/*
 * Plays an animation by comparing two frame numbers: the one wanted and the one shown. A timer
 * sets the wanted frame from a clock, or leaves it alone while paused, and requests a run when the
 * two differ and none is under way. The run draws on a worker and copies the pixels into an image,
 * which then goes to the area and moves the timeline. A play lasts as long as frames_ exists, and
 * since a run holds a reference to it, the runner has to be stopped before frames_ is released.
 */
#include "ui/animation_player.h"

#include "ui/bitmap_view.h"

#include <QApplication>
#include <QKeyEvent>
#include <QProxyStyle>
#include <QSlider>
#include <QTransform>

#include <algorithm>
#include <cstring>

namespace ramivex {

namespace {

// A groove of a few pixels, the part played filled, and a mark at the frame shown: slim
// enough for the gap under the area.
const char* const kTimelineStyle = "QSlider::groove:horizontal { background: #b4b4b4; "
                                   "height: 3px; margin: 1px 0px; }"
                                   "QSlider::sub-page:horizontal { background: #2f6fd0; "
                                   "height: 3px; margin: 1px 0px; }"
                                   "QSlider::handle:horizontal { background: #1d4f9a; "
                                   "width: 8px; margin: -1px 0px; }";

// A click on the groove goes to the frame clicked, not a page further.
class TimelineStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
        QStyleHintReturn* returned) const override
    {
        if (hint == QStyle::SH_Slider_AbsoluteSetButtons)
            return Qt::LeftButton;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

// How often the clock is looked at: twice a frame.
constexpr int kTickMs = 1000 / AnimationPlayer::kFramesPerSecond / 2;

} // namespace

// One frame drawn on the worker; the frames are drawn by one run at a time.
class AnimationPlayer::Run final : public NewestRequestRunner::Run {
public:
    Run(AnimationFrames& frames, int index)
        : frames_(frames)
        , index_(index)
    {
    }

    // Any outcome but Finished returns before the image is made, so image_ stays null.
    bool Work(TaskProgress& progress) override
    {
        if (frames_.Draw(index_, [&progress](std::uint64_t) { return progress.Report(0); })
            != DrawOutcome::Finished)
            return false;
        const AnimationRequest& request = frames_.Request();
        image_ = QImage(request.width, request.height, QImage::Format_RGB32);
        // The copy gives the image its own pixels, so the next frame can be drawn into frames_
        // while the area still shows this one. The offset is worked out in size_t, not int.
        for (int y = 0; y < request.height; ++y)
            std::memcpy(image_.scanLine(y),
                frames_.Pixels()
                    + static_cast<std::size_t>(y) * static_cast<std::size_t>(request.width),
                static_cast<std::size_t>(request.width) * 4);
        return true;
    }

    int Index() const { return index_; }

    const QImage& Image() const { return image_; }

private:
    // Belongs to the player and must outlive the run.
    AnimationFrames& frames_;
    int index_;
    QImage image_;
};

AnimationPlayer::AnimationPlayer(BitmapView& area, const QRect& timeline, QObject* parent)
    : QObject(parent)
    , area_(area)
    , timeline_(new QSlider(Qt::Horizontal, area.parentWidget()))
{
    timeline_->setObjectName(QStringLiteral("animationTimeline"));
    timeline_->setFocusPolicy(Qt::NoFocus);
    auto* style = new TimelineStyle;
    // setStyle does not take ownership, so the slider is made the parent and deletes the style
    // with itself.
    style->setParent(timeline_);
    timeline_->setStyle(style);
    timeline_->setStyleSheet(QString::fromLatin1(kTimelineStyle));
    timeline_->setGeometry(timeline);
    timeline_->hide();
    connect(timeline_, &QSlider::sliderMoved, this, [this](int value) { Seek(value); });
    // A click moves the handle before it counts as held down, so sliderMoved stays silent and the
    // press has to seek by itself.
    connect(
        timeline_, &QSlider::sliderPressed, this, [this] { Seek(timeline_->sliderPosition()); });
    timer_.setInterval(kTickMs);
    connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
    runner_.next = [this] { return StartRun(); };
    // The cast holds because StartRun makes no other kind of run.
    runner_.ended = [this](std::unique_ptr<NewestRequestRunner::Run> run) {
        RunEnded(static_cast<Run&>(*run));
    };
}

// Unlike Stop, this neither touches the area nor emits stopped().
AnimationPlayer::~AnimationPlayer()
{
    runner_.Stop();
    qApp->removeEventFilter(this);
}

int AnimationPlayer::FrameCount(AnimationKind kind, std::int32_t iterations)
{
    if (kind == AnimationKind::DrawOn)
        return kDrawOnFrames;
    // Four iterations give 15 * 4 + 1 = 61 frames, none or a negative number give 1, and from 120
    // on the limit of 1800 applies. The product is taken in 64 bits so that a large count cannot
    // overflow.
    const std::int64_t frames = std::int64_t { kGrowFrames } * std::max(iterations, 0) + 1;
    return static_cast<int>(std::min<std::int64_t>(frames, kMostFrames));
}

void AnimationPlayer::Play(const FractalJob& job, AnimationKind kind, const ViewColours& colours)
{
    // Ends a play under way first, so no run still uses the frames replaced below.
    Stop();
    job_ = job;
    kind_ = kind;
    count_ = FrameCount(kind, job.iterations);
    background_ = job.backColour;
    // Made before frames_, which is given a reference to it; Stop releases the two in the opposite
    // order.
    rewriting_ = std::make_unique<Rewriting>(job.axiom, job.rules, job.iterations);
    frames_ = std::make_unique<AnimationFrames>(job, *rewriting_,
        AnimationRequest { kind, kDrawingWidth, kDrawingHeight, count_, Smoothing::Antialiased,
            UsableCores(), UsableCores(), colours });
    timeline_->setRange(0, count_ - 1);
    timeline_->setValue(0);
    timeline_->show();
    timeline_->raise();
    wanted_ = 0;
    // No frame has this number, so frame 0 counts as not yet shown.
    shown_ = -1;
    skipped_ = 0;
    paused_ = false;
    startFrame_ = 0;
    clock_.start();
    timer_.start();
    qApp->installEventFilter(this);
    runner_.Request();
}

void AnimationPlayer::Stop()
{
    if (!Active())
        return;
    qApp->removeEventFilter(this);
    timer_.stop();
    runner_.Stop();
    // From here Active() is false, so whoever handles stopped() finds the player idle and may
    // start another play.
    frames_.reset();
    rewriting_.reset();
    timeline_->hide();
    area_.EndExplored();
    emit stopped();
}

void AnimationPlayer::TogglePause()
{
    if (!Active())
        return;
    // With 61 frames, a pause at 20 plays on from 20 and a pause at 60 from 0. A play held at its
    // end is not paused yet, so it takes two toggles to start over.
    if (paused_) {
        // On from the frame shown, or from the start once the end was held.
        startFrame_ = wanted_ >= count_ - 1 ? 0 : wanted_;
        clock_.start();
        paused_ = false;
    } else {
        wanted_ = ClockFrame();
        paused_ = true;
    }
}

void AnimationPlayer::Seek(int index)
{
    if (!Active())
        return;
    // Paused first, or the next tick would replace the wanted frame by the clock's.
    paused_ = true;
    wanted_ = std::clamp(index, 0, count_ - 1);
    // While a run is busy the frame is only noted; a later tick requests it, so a quick drag draws
    // just some of the frames it passes.
    if (wanted_ != shown_ && !runner_.Running())
        runner_.Request();
}

int AnimationPlayer::ClockFrame() const
{
    // Started at frame 20, the clock reaches 20 + 500 * 30 / 1000 = 35 after half a second.
    const qint64 frame = startFrame_ + clock_.elapsed() * kFramesPerSecond / 1000;
    return static_cast<int>(std::min<qint64>(frame, count_ - 1)); // then held
}

void AnimationPlayer::Tick()
{
    if (!Active())
        return;
    // Ticks go on while paused, which is how a frame noted by Seek or TogglePause still gets
    // drawn.
    if (!paused_)
        wanted_ = ClockFrame();
    // A frame still being drawn is left to finish: the one the clock reaches then comes next.
    if (wanted_ != shown_ && !runner_.Running())
        runner_.Request();
}

std::unique_ptr<NewestRequestRunner::Run> AnimationPlayer::StartRun()
{
    if (!frames_)
        return nullptr;
    frameClock_.start();
    // The wanted frame is read when the run starts, not when it was requested.
    return std::make_unique<Run>(*frames_, wanted_);
}

void AnimationPlayer::RunEnded(Run& run)
{
    // An unfinished run leaves shown_ as it was, so a later tick asks for the frame again.
    if (!Active() || !run.Finished())
        return;
    // Going from frame 10 to 13 counts two, 11 and 12; the first frame of a play and steps back
    // count none.
    if (shown_ >= 0 && run.Index() > shown_ + 1)
        skipped_ += static_cast<std::uint64_t>(run.Index() - shown_ - 1);
    shown_ = run.Index();
    lastFrameMs_ = static_cast<double>(frameClock_.nsecsElapsed()) / 1e6;
    const QRect device = area_.DeviceRect();
    const QTransform transform
        = QTransform::fromScale(static_cast<double>(device.width()) / kDrawingWidth,
            static_cast<double>(device.height()) / kDrawingHeight);
    area_.ShowExplored(run.Image(), transform,
        QColor(RedOf(background_), GreenOf(background_), BlueOf(background_)), QString());
    // setValue emits sliderMoved while the handle is held, which would come back as a Seek and
    // pause the play.
    const QSignalBlocker blocker(timeline_);
    timeline_->setValue(shown_);
    emit frameShown();
}

// While a play lasts: Space over the area pauses and plays on, Escape ends the play.
bool AnimationPlayer::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sits on the application and sees the events of its other objects too, so all but
    // key presses are passed on at once.
    if (event->type() != QEvent::KeyPress || !Active())
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape) {
        Stop();
        return true;
    }
    // Elsewhere, or with a modifier, Space goes on to the control that has the focus.
    if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier && area_.underMouse()) {
        TogglePause();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace ramivex

#pragma once

#include "canvas/animation.h"
#include "engine/rewriting.h"
#include "ui/newest_request_runner.h"

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <optional>

class QSlider;

namespace ramivex {

class BitmapView;

// Plays an animation (grow or draw-on, as canvas/animation.h draws them) in the drawing area
// at kFramesPerSecond: each frame is drawn at the drawing area's size on a worker thread and
// shown as the area shows an explore view; a frame that is not drawn in its time is skipped,
// never queued (the frame shown next is the one the clock has reached). While it plays, a
// slim timeline lies under the area, in the window's gap between the area and its lower
// edge, where the user can click or drag to a frame; Space with the pointer over the area
// pauses and plays on, Escape ends it. The designed picture of the area and the places of
// the designed controls are never touched.
class AnimationPlayer final : public QObject {
    Q_OBJECT

public:
    static constexpr int kFramesPerSecond = 30;
    // Frames per generation of a grow, and all the frames of a draw-on.
    static constexpr int kGrowFrames = 15;
    static constexpr int kDrawOnFrames = 150;
    static constexpr int kMostFrames = 1800;

    // The timeline takes `timeline`, in the coordinates of the area's parent.
    AnimationPlayer(BitmapView& area, const QRect& timeline, QObject* parent);
    ~AnimationPlayer() override;

    // The frames a play of `kind` of a job with `iterations` has.
    static int FrameCount(AnimationKind kind, std::int32_t iterations);

    // Plays `job` from its first frame, its lines in `colours`; a play before ends.
    void Play(const FractalJob& job, AnimationKind kind, const ViewColours& colours = {});

    // Ends the play: the area shows its picture again. Nothing happens when none plays.
    void Stop();

    void TogglePause();

    // Pauses and shows frame `index`.
    void Seek(int index);

    bool Active() const { return frames_ != nullptr; }

    // What plays: only while Active().
    const FractalJob& Job() const { return job_; }

    AnimationKind Kind() const { return kind_; }

    bool Paused() const { return paused_; }

    // The frame shown last (-1 for none yet) and the frames of the play.
    int ShownFrame() const { return shown_; }

    int Frames() const { return count_; }

    // Frames the clock went past while another was drawn.
    std::uint64_t FramesSkipped() const { return skipped_; }

    // The time from the start of the last frame shown to its image handed to the area, in
    // milliseconds: its drawing on the worker and the way there and back.
    double LastFrameMs() const { return lastFrameMs_; }

    QSlider* Timeline() const { return timeline_; }

signals:
    void frameShown();
    void stopped();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Run;

    void Tick();
    int ClockFrame() const;
    std::unique_ptr<NewestRequestRunner::Run> StartRun();
    void RunEnded(Run& run);

    BitmapView& area_;
    QSlider* timeline_;
    QTimer timer_;
    QElapsedTimer clock_;
    QElapsedTimer frameClock_; // since the frame being drawn was started
    double lastFrameMs_ = 0;
    qint64 startFrame_ = 0; // the frame at the clock's start
    std::unique_ptr<Rewriting> rewriting_;
    std::unique_ptr<AnimationFrames> frames_;
    FractalJob job_;
    AnimationKind kind_ = AnimationKind::Grow;
    Colour background_ = kBlack;
    int count_ = 0;
    int wanted_ = 0; // the frame to show
    int shown_ = -1;
    bool paused_ = false;
    std::uint64_t skipped_ = 0;
    // Last: destroyed first, it stops the frame being drawn before the rest goes.
    NewestRequestRunner runner_;
};

} // namespace ramivex

#include "ui/explore_controller.h"

#include "commands/draw_job.h"
#include "commands/task_failure.h"
#include "ui/bitmap_view.h"
#include "ui/dialogs.h"
#include "ui/explore_image.h"
#include "ui/explore_navigation.h"
#include "ui/progress_text.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <exception>
#include <new>
#include <utility>

namespace ramivex {

namespace {

const QString kExploreCaption = QStringLiteral("Explore");
constexpr int kProgressIntervalMs = 100;

// Jobs whose paths are the same: colours and the designed placement play no part.
bool SamePath(const FractalJob& a, const FractalJob& b)
{
    return a.axiom == b.axiom && a.rules == b.rules && a.iterations == b.iterations
        && a.angle == b.angle && a.heading == b.heading
        && (a.drawColour == a.backColour) == (b.drawColour == b.backColour);
}

QColor ToQColor(Colour colour)
{
    return { RedOf(colour), GreenOf(colour), BlueOf(colour) };
}

QString FailureText(const std::exception_ptr& failure)
{
    return QStringLiteral("The view could not be drawn: %1.")
        .arg(QString::fromLocal8Bit(FailureReason(failure)));
}

// `value` as it reads back from its text of `precision` in `format`.
long double Rounded(long double value, std::chars_format format, int precision)
{
    std::array<char, 128> text {};
    const auto written
        = std::to_chars(text.data(), text.data() + text.size(), value, format, precision);
    if (written.ec != std::errc())
        return value;
    long double rounded = value;
    std::from_chars(text.data(), written.ptr, rounded);
    return rounded;
}

} // namespace

ExploreView LineView(const PathBox& box, const DefinitionView& line, int width, int height)
{
    // At the line's size exactly ZoomedView, as the renderer draws it.
    const ExploreView whole = WholeView(box, kDrawingWidth, kDrawingHeight);
    if (!line.anchor.empty()) {
        // And AnchoredZoomedView for an anchored line.
        ExploreView view = AnchoredZoomedView(whole, line.zoom, line.centreX, line.centreY);
        const Vector2 centre { view.origin.x
                + static_cast<Coordinate>(kDrawingWidth) / 2 / view.scale,
            view.origin.y + static_cast<Coordinate>(kDrawingHeight) / 2 / view.scale };
        view.width = width;
        view.height = height;
        view.scale = WholeView(box, width, height).scale * line.zoom;
        view.origin = { centre.x - static_cast<Coordinate>(width) / 2 / view.scale,
            centre.y - static_cast<Coordinate>(height) / 2 / view.scale };
        return view;
    }
    const Vector2 centre { whole.origin.x + line.centreX * whole.width / whole.scale,
        whole.origin.y + line.centreY * whole.height / whole.scale };
    ExploreView view;
    view.width = width;
    view.height = height;
    view.scale = WholeView(box, width, height).scale * line.zoom;
    view.origin = { centre.x - static_cast<Coordinate>(width) / 2 / view.scale,
        centre.y - static_cast<Coordinate>(height) / 2 / view.scale };
    return view;
}

double TargetLineWidth(const ExploreTarget& target)
{
    if (!target.widths || !target.box || !target.view)
        return 0;
    return ZoomedLineWidth(target.job.lineWidth, *target.view,
        WholeView(*target.box, target.view->width, target.view->height));
}

DrawOutcome ResolveView(ExploreTarget& target, const ProgressCallback& progress)
{
    if (!target.box) {
        PathBox box;
        if (WholePathBox(target.job, box, progress) != DrawOutcome::Finished)
            return DrawOutcome::Cancelled;
        target.box = box;
    }
    if (!target.view)
        target.view = target.line ? LineView(*target.box, *target.line, target.width, target.height)
                                  : WholeView(*target.box, target.width, target.height);
    return DrawOutcome::Finished;
}

// One view drawn on the worker: what it draws from and into.
class ExploreController::Run final : public NewestRequestRunner::Run {
public:
    // Draws the view of `target`, or, with an `overview` size, only the overview of its
    // drawing: the view is shown before its overview is drawn.
    Run(ExploreTarget target, std::uint64_t serial, std::shared_ptr<FootprintStore> footprints,
        std::function<void(const TaskProgress&)> before, QSize overview)
        : target_(std::move(target))
        , serial_(serial)
        , footprints_(std::move(footprints))
        , before_(std::move(before))
        , total_(GenerationLength(target_.job.axiom, target_.job.rules, target_.job.iterations))
        , overviewSize_(overview)
    {
        clock_.start();
    }

    bool Work(TaskProgress& progress) override
    {
        const ProgressCallback report
            = [&progress](std::uint64_t done) { return progress.Report(done); };
        if (!overviewSize_.isEmpty()) {
            PathBox box;
            if (!target_.box && WholePathBox(target_.job, box, report) != DrawOutcome::Finished)
                return false;
            if (!target_.box)
                target_.box = box;
            overviewView_ = WholeView(*target_.box, overviewSize_.width(), overviewSize_.height());
            // A whole view: its first line is as wide as the job's.
            return DrawExploreImage(overview_, target_.job, overviewView_, report, nullptr,
                       target_.widths ? target_.job.lineWidth : 0, target_.colours)
                == DrawOutcome::Finished;
        }
        if (before_)
            before_(progress);
        if (ResolveView(target_, report) != DrawOutcome::Finished
            || DrawExploreImage(image_, target_.job, *target_.view, report, footprints_.get(),
                   TargetLineWidth(target_), target_.colours, &target_.anchor)
                != DrawOutcome::Finished)
            return false;
        // A line shows where a pixel is not of the background.
        const QRgb background = qRgb(RedOf(target_.job.backColour), GreenOf(target_.job.backColour),
            BlueOf(target_.job.backColour));
        for (int y = 0; y < image_.height() && !ink_; ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(image_.constScanLine(y));
            ink_ = std::any_of(
                row, row + image_.width(), [&](QRgb pixel) { return pixel != background; });
        }
        return true;
    }

    bool OverviewOnly() const { return !overviewSize_.isEmpty(); }

    // The overview drawn, where one was asked for; null otherwise.
    const QImage& Overview() const { return overview_; }

    const ExploreView& OverviewView() const { return overviewView_; }

    bool Ink() const { return ink_; }

    const ExploreTarget& Target() const { return target_; }

    QImage& Image() { return image_; }

    std::uint64_t Serial() const { return serial_; }

    std::int64_t Elapsed() const { return clock_.elapsed(); }

    // The symbols of the final generation, which the box and the view each count.
    std::uint64_t Total() const { return total_; }

private:
    ExploreTarget target_;
    std::uint64_t serial_;
    std::shared_ptr<FootprintStore> footprints_;
    std::function<void(const TaskProgress&)> before_;
    std::uint64_t total_;
    QImage image_;
    bool ink_ = false;
    QSize overviewSize_;
    QImage overview_;
    ExploreView overviewView_;
    QElapsedTimer clock_;
};

ExploreController::ExploreController(BitmapView& area, Dialogs& dialogs, QObject* parent)
    : QObject(parent)
    , area_(area)
    , dialogs_(dialogs)
{
    area_.installEventFilter(this);
    progressOpener_.setSingleShot(true);
    connect(&progressOpener_, &QTimer::timeout, this, &ExploreController::OpenProgress);
    progressUpdater_.setInterval(kProgressIntervalMs);
    connect(&progressUpdater_, &QTimer::timeout, this, &ExploreController::UpdateProgress);
    runner_.next = [this] { return StartRun(); };
    runner_.started = [this] { RunStarted(); };
    runner_.ended = [this](std::unique_ptr<NewestRequestRunner::Run> run) {
        RunEnded(static_cast<Run&>(*run));
    };
}

// The area may be gone already: the filter is removed with this object.
ExploreController::~ExploreController()
{
    runner_.Stop();
}

ExploreController::Run* ExploreController::Drawn() const
{
    return static_cast<Run*>(runner_.Current());
}

ExploreTarget ExploreController::Target() const
{
    ExploreTarget target = target_;
    const QSize size = area_.DeviceRect().size();
    target.width = size.width();
    target.height = size.height();
    return target;
}

double ExploreController::Zoom() const
{
    if (!exploring_ || !target_.box)
        return 0;
    return ZoomOf(CurrentView(), WholeView(*target_.box, target_.width, target_.height));
}

// The view asked for last; the whole view stands for itself once the box is known, and so
// does a line's.
ExploreView ExploreController::CurrentView() const
{
    if (target_.view)
        return *target_.view;
    if (target_.box && target_.line)
        return LineView(*target_.box, *target_.line, target_.width, target_.height);
    if (target_.box)
        return WholeView(*target_.box, target_.width, target_.height);
    return standIn_;
}

const Rewriting* ExploreController::RewritingOfJob()
{
    if (!rewriting_ || !SamePath(rewritingJob_, target_.job)) {
        rewriting_.reset();
        try {
            rewriting_ = std::make_unique<Rewriting>(target_.job);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        rewritingJob_ = target_.job;
    }
    return rewriting_->Fits() ? rewriting_.get() : nullptr;
}

Vector2 ExploreController::AnchorStart() const
{
    return target_.anchor.address.empty() ? Vector2 {} : anchorStart_;
}

void ExploreController::Anchor(ExploreView& view)
{
    if (!target_.box)
        return;
    const bool deep = ZoomOf(view, WholeView(*target_.box, view.width, view.height)) > kAnchorZoom;
    if (target_.anchor.address.empty() && !deep)
        return;
    const Vector2 before = view.origin;
    if (!deep) {
        // Back in the path's own frame, which long double places finely enough here.
        view.origin = { view.origin.x + anchorStart_.x, view.origin.y + anchorStart_.y };
        target_.anchor = {};
        anchorStart_ = {};
    } else {
        const Rewriting* rewriting = RewritingOfJob();
        ViewAnchor anchor = target_.anchor;
        if (rewriting == nullptr || !Reanchor(target_.job, *rewriting, anchor, view))
            return;
        if (anchor != target_.anchor) {
            const std::optional<AnchorSubtree> found = anchor.address.empty()
                ? std::nullopt
                : FindAnchor(target_.job, *rewriting, anchor);
            anchorStart_ = found ? found->start : Vector2 {};
            target_.anchor = std::move(anchor);
        }
    }
    // The last picture moves into the same frame.
    shownView_.origin.x += view.origin.x - before.x;
    shownView_.origin.y += view.origin.y - before.y;
}

QPointF ExploreController::Centre() const
{
    const QSize size = area_.DeviceRect().size();
    return { size.width() / 2.0, size.height() / 2.0 };
}

void ExploreController::ShowWhole()
{
    ShowRead(std::nullopt);
}

void ExploreController::ShowLine(const DefinitionView& line)
{
    ShowRead(line);
}

std::optional<DefinitionView> ExploreController::LineOfView() const
{
    if (!exploring_)
        return std::nullopt;
    if (target_.line)
        return target_.line;
    if (!target_.box)
        return std::nullopt;
    // The inverse of LineView.
    const ExploreView view = CurrentView();
    const ExploreView whole = WholeView(*target_.box, kDrawingWidth, kDrawingHeight);
    if (!target_.anchor.address.empty()) {
        const Vector2 centre = AnchoredCentre(whole, view);
        DefinitionView line;
        line.zoom = std::clamp<Coordinate>(
            view.scale / WholeView(*target_.box, view.width, view.height).scale, kMinExploreZoom,
            kMaxAnchoredZoom);
        // Fifteen digits of the offset from the anchor keep the centre within far less than a
        // pixel: the offset is a few views across.
        line.zoom = Rounded(line.zoom, std::chars_format::general, 15);
        line.centreX = Rounded(std::clamp(centre.x, -kMaxAnchoredOffset, kMaxAnchoredOffset),
            std::chars_format::general, 15);
        line.centreY = Rounded(std::clamp(centre.y, -kMaxAnchoredOffset, kMaxAnchoredOffset),
            std::chars_format::general, 15);
        line.anchor = target_.anchor.address;
        return line;
    }
    const Coordinate centreX = view.origin.x + static_cast<Coordinate>(view.width) / 2 / view.scale;
    const Coordinate centreY
        = view.origin.y + static_cast<Coordinate>(view.height) / 2 / view.scale;
    DefinitionView line;
    line.zoom = view.scale / WholeView(*target_.box, view.width, view.height).scale;
    line.centreX = (centreX - whole.origin.x) * whole.scale / kDrawingWidth;
    line.centreY = (centreY - whole.origin.y) * whole.scale / kDrawingHeight;
    // A view line holds a centre within the whole view and a zoom the renderer takes.
    line.zoom = std::clamp<Coordinate>(line.zoom, kMinExploreZoom, kMaxViewZoom);
    line.centreX = std::clamp<Coordinate>(line.centreX, 0, 1);
    line.centreY = std::clamp<Coordinate>(line.centreY, 0, 1);
    // Digits beyond a ten-thousandth of a pixel say nothing: the zoom to 15 of them, the
    // centre to the place that keeps it within that much.
    const int places = static_cast<int>(std::ceil(std::log10(static_cast<double>(line.zoom)) + 7));
    line.zoom = Rounded(line.zoom, std::chars_format::general, 15);
    line.centreX = Rounded(line.centreX, std::chars_format::fixed, std::max(places, 1));
    line.centreY = Rounded(line.centreY, std::chars_format::fixed, std::max(places, 1));
    return line;
}

void ExploreController::ShowRead(const std::optional<DefinitionView>& line)
{
    const std::optional<FractalJob> job = readJob ? readJob() : std::nullopt;
    if (!job)
        return;
    // Until the whole view is known the view shown stands for it, so that a zoom or pan
    // meanwhile starts from what the user sees.
    if (exploring_) {
        standIn_ = CurrentView();
        const std::optional<PathBox> box = SamePath(*job, target_.job) ? target_.box : std::nullopt;
        // Back in the path's frame until the line says otherwise.
        if (!target_.anchor.address.empty()) {
            for (ExploreView* view : { &standIn_, &shownView_ }) {
                view->origin.x += anchorStart_.x;
                view->origin.y += anchorStart_.y;
            }
        }
        target_ = ExploreTarget {};
        target_.box = box;
        target_.job = WithScheme(*job);
    } else {
        standIn_ = Enter(*job);
    }
    target_.line = line;
    anchorStart_ = {};
    // An anchor that names no subtree of this drawing leaves the line for the whole view.
    if (line && !line->anchor.empty()) {
        const Rewriting* rewriting = RewritingOfJob();
        const std::optional<AnchorSubtree> found = rewriting != nullptr
            ? FindAnchor(target_.job, *rewriting, { line->anchor })
            : std::nullopt;
        if (found) {
            target_.anchor = { line->anchor };
            anchorStart_ = found->start;
            for (ExploreView* view : { &standIn_, &shownView_ }) {
                view->origin.x -= anchorStart_.x;
                view->origin.y -= anchorStart_.y;
            }
        } else {
            target_.line.reset();
        }
    }
    Request(std::nullopt);
}

bool ExploreController::EnsureExploring()
{
    if (exploring_)
        return true;
    const std::optional<FractalJob> job = drawnJob ? drawnJob() : std::nullopt;
    if (!job)
        return false;
    target_.view = Enter(*job);
    return true;
}

// The area's picture, designed or blank, is where the exploring starts: its image is the
// first one shown, and the view returned shows the path where the picture shows it.
ExploreView ExploreController::Enter(const FractalJob& job)
{
    target_ = ExploreTarget {};
    target_.job = WithScheme(job);
    anchorStart_ = {};
    target_.colours = colours ? colours() : ViewColours {};
    const QSize size = area_.DeviceRect().size();
    target_.width = size.width();
    target_.height = size.height();
    shownImage_ = area_.ShownImage();
    shownView_ = DesignedView(job, shownImage_.width(), shownImage_.height(), 1.0);
    exploring_ = true;
    if (stateChanged)
        stateChanged();
    const double devicePerPicture
        = static_cast<double>(size.width()) / std::max(1, shownImage_.width());
    return DesignedView(job, size.width(), size.height(), devicePerPicture);
}

FractalJob ExploreController::WithScheme(FractalJob job) const
{
    const ColourScheme chosen = scheme();
    job.drawColour = chosen.drawColour;
    job.backColour = chosen.backColour;
    return job;
}

void ExploreController::ZoomBy(double factor)
{
    if (EnsureExploring())
        ZoomAt(Centre(), factor);
}

void ExploreController::ZoomAt(QPointF at, double factor)
{
    if (!EnsureExploring())
        return;
    const ExploreView view = CurrentView();
    const ExploreView whole
        = target_.box ? WholeView(*target_.box, target_.width, target_.height) : view;
    Request(ZoomedAbout(view, whole, at, factor));
}

void ExploreController::PanBy(QPointF delta)
{
    if (EnsureExploring())
        Request(PannedBy(CurrentView(), delta));
}

void ExploreController::CentreOnNearestLine()
{
    if (!EnsureExploring())
        return;
    const ExploreView view = CurrentView();
    const Vector2 centre { view.origin.x + static_cast<Coordinate>(view.width) / 2 / view.scale,
        view.origin.y + static_cast<Coordinate>(view.height) / 2 / view.scale };
    // An anchored view looks in its anchor's frame, exactly at any depth.
    if (!target_.anchor.address.empty()) {
        const Rewriting* rewriting = RewritingOfJob();
        if (rewriting == nullptr)
            return;
        const NearestPoint nearest
            = NearestAnchoredLinePoint(target_.job, *rewriting, target_.anchor, centre);
        if (nearest.found)
            Request(CentredOn(view, nearest.point));
        return;
    }
    NearestPoint nearest;
    try {
        NearestLinePoint(target_.job, centre, nearest);
    } catch (const std::bad_alloc&) {
        // A drawing whose rewriting state finds no memory has no line to go to.
        return;
    }
    if (nearest.found)
        Request(CentredOn(view, nearest.point));
}

void ExploreController::Recolour()
{
    if (!exploring_)
        return;
    target_.job = WithScheme(target_.job);
    target_.colours = colours ? colours() : ViewColours {};
    Request(target_.view);
}

void ExploreController::Follow(const FractalJob& job)
{
    if (!exploring_)
        return;
    if (!SamePath(job, target_.job)) {
        // The view asked for stays, also one that waits for the old whole view; a line's view
        // no longer stands for the line of the new path's box.
        if (!target_.view && target_.box)
            target_.view = CurrentView();
        if (target_.view)
            target_.line.reset();
        // The anchor names a subtree of the old path: the view goes back to the path's frame.
        if (target_.view && !target_.anchor.address.empty()) {
            target_.view->origin.x += anchorStart_.x;
            target_.view->origin.y += anchorStart_.y;
            shownView_.origin.x += anchorStart_.x;
            shownView_.origin.y += anchorStart_.y;
        }
        target_.anchor = {};
        anchorStart_ = {};
        target_.box.reset();
    }
    target_.job = WithScheme(job);
    Request(target_.view);
}

void ExploreController::SetLineWidths(bool fromDefinition)
{
    if (fromDefinition == lineWidths_)
        return;
    lineWidths_ = fromDefinition;
    // The overview was drawn with the other lines.
    overviewJob_.reset();
    if (exploring_)
        Request(target_.view);
}

void ExploreController::Leave()
{
    runner_.Stop();
    CloseProgress();
    dragFrom_.reset();
    noLine_ = false;
    overviewDrag_ = false;
    if (!exploring_)
        return;
    exploring_ = false;
    target_ = ExploreTarget {};
    anchorStart_ = {};
    shownImage_ = QImage();
    area_.EndExplored();
    if (stateChanged)
        stateChanged();
}

void ExploreController::Request(std::optional<ExploreView> view)
{
    const QSize size = area_.DeviceRect().size();
    // Another view than the one asked for is no longer the line's.
    const auto same = [](const ExploreView& a, const ExploreView& b) {
        return a.width == b.width && a.height == b.height && a.origin.x == b.origin.x
            && a.origin.y == b.origin.y && a.scale == b.scale;
    };
    const bool moved = view && (!target_.view || !same(*view, *target_.view));
    if (target_.line && moved)
        target_.line.reset();
    target_.width = size.width();
    target_.height = size.height();
    target_.widths = lineWidths_;
    target_.view = view;
    if (target_.view) {
        target_.view->width = target_.width;
        target_.view->height = target_.height;
        if (moved)
            Anchor(*target_.view);
    }
    ++serial_;
    noLine_ = false;
    ShowPreview();
    runner_.Request();
}

// The last picture moved and scaled to where the view asked for will show it.
void ExploreController::ShowPreview()
{
    const ExploreView wanted = CurrentView();
    area_.ShowExplored(shownImage_, PreviewTransform(shownView_, wanted),
        ToQColor(target_.job.backColour), ExploreNote(Zoom(), QLocale(), noLine_));
    ShowOverview();
}

QSize ExploreController::OverviewSize() const
{
    const QSize area = area_.DeviceRect().size();
    return { std::max(21, area.width() / 5), std::max(21, area.height() / 5) };
}

bool ExploreController::OverviewCurrent() const
{
    return !overviewImage_.isNull() && overviewJob_ && SamePath(*overviewJob_, target_.job)
        && overviewJob_->drawColour == target_.job.drawColour
        && overviewJob_->backColour == target_.job.backColour
        && overviewJob_->lineWidth == target_.job.lineWidth
        && overviewJob_->widthFactor == target_.job.widthFactor
        && overviewImage_.size() == OverviewSize();
}

// The frame of the view asked for, in the overview's pixels.
void ExploreController::ShowOverview()
{
    if (!overviewShown_ || !OverviewCurrent()) {
        area_.SetOverview(QImage(), QRectF());
        return;
    }
    const ExploreView view = CurrentView();
    const ExploreView& overview = overviewView_;
    const Coordinate k = overview.scale / view.scale;
    const Vector2 start = AnchorStart();
    const QRectF frame(
        static_cast<double>((start.x + view.origin.x - overview.origin.x) * overview.scale),
        static_cast<double>((start.y + view.origin.y - overview.origin.y) * overview.scale),
        static_cast<double>(view.width * k), static_cast<double>(view.height * k));
    const double zoom = Zoom();
    area_.SetOverview(overviewImage_, frame, zoom > 0 ? ShortZoomText(zoom, QLocale()) : QString());
}

void ExploreController::SetOverviewShown(bool shown)
{
    overviewShown_ = shown;
    if (!exploring_)
        return;
    ShowOverview();
    // One not drawn yet is drawn once the view asked for is shown.
    if (shown && !OverviewCurrent())
        runner_.Request();
}

void ExploreController::CentreOnOverview(QPointF at)
{
    const QPoint corner = area_.OverviewRect().topLeft();
    const Vector2 start = AnchorStart();
    const Vector2 point { overviewView_.origin.x - start.x
            + static_cast<Coordinate>(at.x() - corner.x()) / overviewView_.scale,
        overviewView_.origin.y - start.y
            + static_cast<Coordinate>(at.y() - corner.y()) / overviewView_.scale };
    Request(CentredOn(CurrentView(), point));
}

// The view asked for last, and once it is shown its overview where that is not drawn yet.
std::unique_ptr<NewestRequestRunner::Run> ExploreController::StartRun()
{
    if (shownSerial_ != serial_)
        return std::make_unique<Run>(Target(), serial_, footprints_, beforeViewWork, QSize());
    if (exploring_ && overviewShown_ && !OverviewCurrent())
        return std::make_unique<Run>(
            Target(), serial_, footprints_, beforeViewWork, OverviewSize());
    return nullptr;
}

bool ExploreController::ViewDrawing() const
{
    const Run* drawn = Drawn();
    return runner_.Running()
        && (drawn == nullptr || !drawn->OverviewOnly() || shownSerial_ != serial_);
}

void ExploreController::RunStarted()
{
    CloseProgress();
    if (progressDelayMs <= 0)
        OpenProgress();
    else
        progressOpener_.start(progressDelayMs);
}

// A view that was cancelled or failed leaves the last picture; the runner draws the newest
// view asked for meanwhile, unless the user cancelled or the view failed.
void ExploreController::RunEnded(Run& run)
{
    CloseProgress();
    const ExploreTarget& drawn = run.Target();
    // A box worked out stays good for every later view of the same job.
    if (drawn.box && !target_.box && SamePath(drawn.job, target_.job))
        target_.box = drawn.box;
    if (run.Failure()) {
        runner_.Cancel();
        dialogs_.Message(kExploreCaption, FailureText(run.Failure()), MessageType::Error,
            MessageButtons::Ok, MessageResult::Ok);
        return;
    }
    if (run.OverviewOnly()) {
        // A newer view cancels the overview; it is drawn again after that view.
        if (run.Finished()) {
            overviewImage_ = run.Overview();
            overviewView_ = run.OverviewView();
            overviewJob_ = drawn.job;
            ShowOverview();
        }
        return;
    }
    if (!run.Finished()) {
        ++viewsCancelled_;
        return;
    }
    // A view drawn in a frame left since is not shown: the newest view follows.
    if (drawn.anchor != target_.anchor)
        return;
    shownImage_ = std::move(run.Image());
    shownView_ = *drawn.view;
    noLine_ = run.Serial() == serial_ && !run.Ink();
    if (run.Serial() == serial_ && !target_.view)
        target_.view = drawn.view;
    if (run.Serial() == serial_)
        shownSerial_ = serial_;
    ++viewsShown_;
    ShowPreview();
    emit viewShown();
    if (shownSerial_ == serial_ && overviewShown_ && !OverviewCurrent())
        runner_.Request();
}

void ExploreController::OpenProgress()
{
    if (!Drawn() || progress_)
        return;
    progress_ = dialogs_.ShowProgress(kExploreCaption, QString(), [this] { runner_.Cancel(); });
    UpdateProgress();
    progressUpdater_.start();
}

void ExploreController::UpdateProgress()
{
    Run* run = Drawn();
    if (!progress_ || run == nullptr)
        return;
    const std::uint64_t done = run->Progress().Done();
    const std::uint64_t total = run->Total();
    progress_->Update(ProgressText(QStringLiteral("Drawing the view ..."), done, total, 0,
                          run->Elapsed(), QLocale()),
        total == 0 ? 0.0 : static_cast<double>(done) / static_cast<double>(total));
}

void ExploreController::CloseProgress()
{
    progressOpener_.stop();
    progressUpdater_.stop();
    progress_.reset();
}

bool ExploreController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &area_)
        return false;
    switch (event->type()) {
    case QEvent::Wheel: {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        const double notches = wheel->angleDelta().y() / 120.0;
        if (notches != 0)
            ZoomAt(area_.ToDevice(wheel->position()), std::pow(kWheelNotchZoom, notches));
        return true;
    }
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        const QPointF at = area_.ToDevice(mouse->position());
        if (exploring_ && area_.OverviewRect().contains(at.toPoint())) {
            overviewDrag_ = true;
            CentreOnOverview(at);
            return true;
        }
        dragFrom_ = at;
        return true;
    }
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (overviewDrag_ && (mouse->buttons() & Qt::LeftButton)) {
            CentreOnOverview(area_.ToDevice(mouse->position()));
            return true;
        }
        if (!dragFrom_ || !(mouse->buttons() & Qt::LeftButton))
            return false;
        const QPointF at = area_.ToDevice(mouse->position());
        const QPointF delta = at - *dragFrom_;
        dragFrom_ = at;
        if (!delta.isNull())
            PanBy(delta);
        return true;
    }
    case QEvent::MouseButtonRelease:
        dragFrom_.reset();
        overviewDrag_ = false;
        return false;
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return false;
        dragFrom_.reset();
        // A double click in the overview is two clicks there.
        if (exploring_
            && area_.OverviewRect().contains(
                area_.ToDevice(static_cast<QMouseEvent*>(event)->position()).toPoint()))
            return true;
        ShowWhole();
        return true;
    default:
        return false;
    }
}

} // namespace ramivex

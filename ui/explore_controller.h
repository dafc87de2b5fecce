#pragma once

#include "engine/colour.h"
#include "engine/definition_reader.h"
#include "engine/explore_anchor.h"
#include "engine/explore_view.h"
#include "engine/rewriting.h"
#include "ui/newest_request_runner.h"

#include <QImage>
#include <QObject>
#include <QPointF>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace ramivex {

class BitmapView;
class Dialogs;
class ProgressDialog;
class TaskProgress;

// What an explore view is drawn from: the job, the box of its path once known, and the view
// asked for, or none for the whole view or the view of `line`, which need the box.
struct ExploreTarget {
    FractalJob job;
    std::optional<PathBox> box;
    std::optional<ExploreView> view;
    // The view as a view line gives it, where the view came from one and has not moved since:
    // at kDrawingWidth x kDrawingHeight exactly the renderer's view of the line.
    std::optional<DefinitionView> line;
    // The frame of `view` (and of the line's view): the subtree its origin is relative to;
    // the path's start (no address) for an unanchored view.
    ViewAnchor anchor;
    int width = 0;
    int height = 0;
    // Lines at their width (View > Width from the Definition) instead of thin ones.
    bool widths = false;
    ViewColours colours; // how the lines are coloured
};

// The width in pixels of the first line of the target's view where it draws lines at their
// width (the job's first width in the whole view of the view's size, zoomed with it); 0 for
// thin lines. The target's box and view are worked out.
double TargetLineWidth(const ExploreTarget& target);

// The view that `line` gives at the path's box in a picture of width x height: `line.zoom`
// times the whole view of that size, centred on the path point at the line's fractions of the
// whole view of kDrawingWidth x kDrawingHeight. At that size it is the renderer's view of
// the line. An anchored line's view is in its anchor's frame, centred at the line's offset
// from the anchor's start.
ExploreView LineView(const PathBox& box, const DefinitionView& line, int width, int height);

// Works out the box when `target` has none and then the view when it asks for the whole one
// or its line's.
// Cancelled when `progress` returns false; the target then lacks what was not worked out.
DrawOutcome ResolveView(ExploreTarget& target, const ProgressCallback& progress = {});

// Exploring the drawing in the drawing area: the wheel zooms about the pointer, dragging with
// the left button pans, a double click shows the whole drawing. Each view asked for is drawn
// on a worker thread while the area keeps taking input and shows the last picture moved and
// scaled to where the new one will be; a view asked for while another is drawn cancels it,
// and the latest one is drawn once the cancelled one has stopped, so at most one runs (as
// NewestRequestRunner draws them). A view
// that takes longer than progressDelayMs shows a progress dialog whose Cancel keeps the last
// picture. The designed picture of the area is never touched.
class ExploreController final : public QObject {
    Q_OBJECT

public:
    // The job of the definition as Draw reads it, or none after a fault, which it reports.
    std::function<std::optional<FractalJob>()> readJob;
    // The job of the designed picture the area shows, or none while it is blank.
    std::function<std::optional<FractalJob>()> drawnJob;
    // The colour scheme chosen now.
    std::function<ColourScheme()> scheme;
    // How the views colour their lines now (View > Colours); by the scheme where not set.
    std::function<ViewColours()> colours;
    // Runs whenever exploring starts or ends.
    std::function<void()> stateChanged;
    int progressDelayMs = 300;
    // Runs on the worker thread before each view is drawn; empty in the program.
    std::function<void(const TaskProgress& progress)> beforeViewWork;

    ExploreController(BitmapView& area, Dialogs& dialogs, QObject* parent);
    ~ExploreController() override;

    bool Exploring() const { return exploring_; }

    // Reads the definition and shows the whole drawing of it.
    void ShowWhole();

    // Reads the definition and shows the view that `line` gives of it.
    void ShowLine(const DefinitionView& line);

    // The view asked for last as a view line; none while not exploring or while the box is not
    // known yet (a view moved before the first one was drawn).
    std::optional<DefinitionView> LineOfView() const;

    // Zooms about the area's centre; starts exploring the designed picture where the area
    // shows one, and does nothing where it is blank.
    void ZoomBy(double factor);

    // Zooms about the device point `at` of the area, or pans by `delta` device pixels, as
    // ZoomBy starts.
    void ZoomAt(QPointF at, double factor);
    void PanBy(QPointF delta);

    // Pans so that the point of the drawn lines nearest to the centre of the view is at the
    // centre, as ZoomBy starts; nothing moves where the drawing has no line.
    void CentreOnNearestLine();

    // The overview inset while exploring (View > Overview): the whole drawing small in the
    // lower right corner of the area with the view's frame marked; clicking or dragging in it
    // centres the view on the point under the pointer. On at the start.
    void SetOverviewShown(bool shown);

    // Lines at their width (View > Width from the Definition) or thin (View > Thin, at the
    // start); the view shown is drawn again.
    void SetLineWidths(bool fromDefinition);

    bool LineWidths() const { return lineWidths_; }

    bool OverviewShown() const { return overviewShown_; }

    // The view of the overview shown, in its own pixels; only while one is shown.
    const ExploreView& OverviewView() const { return overviewView_; }

    // Whether the view asked for last was drawn and shows no line.
    bool ShowsNoLine() const { return noLine_; }

    // Back to the designed picture: the view being drawn is dropped.
    void Leave();

    // Draws the view again in the scheme and the view colours chosen now.
    void Recolour();

    // Explores `job` from now on in the same view: the definition was edited. Does nothing
    // while not exploring.
    void Follow(const FractalJob& job);

    // What is explored: the view asked for last; only while exploring.
    ExploreTarget Target() const;

    // The zoom of the view asked for relative to the whole view; 0 while the whole view is
    // not known yet.
    double Zoom() const;

    // The subtree the view asked for is anchored to: beyond kAnchorZoom every view asked for
    // is anchored to the deepest subtree that holds its centre (Reanchor), below it to none.
    const ViewAnchor& Anchor() const { return target_.anchor; }

    // True while a view or the overview is drawn on the worker.
    bool Drawing() const { return runner_.Running(); }

    // True while the view asked for last is drawn or waits to be (not while only the overview
    // is drawn after it).
    bool ViewDrawing() const;

    // How many views were drawn to the end and shown, and how many were cancelled.
    std::uint64_t ViewsShown() const { return viewsShown_; }

    std::uint64_t ViewsCancelled() const { return viewsCancelled_; }

signals:
    // A newly drawn view is shown (repainted at the next paint of the area).
    void viewShown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Run;

    // Reads the definition and asks for the whole view, or for the view of `line`.
    void ShowRead(const std::optional<DefinitionView>& line);
    // Starts exploring the designed picture where it has not started; false on a blank area.
    bool EnsureExploring();
    ExploreView Enter(const FractalJob& job);
    // `job` in the colour scheme chosen now.
    FractalJob WithScheme(FractalJob job) const;
    void Request(std::optional<ExploreView> view);
    std::unique_ptr<NewestRequestRunner::Run> StartRun();
    void RunStarted();
    void RunEnded(Run& run);
    // The view being drawn, or null.
    Run* Drawn() const;
    void ShowPreview();
    void OpenProgress();
    void UpdateProgress();
    void CloseProgress();
    ExploreView CurrentView() const;
    // Moves a view asked for into the frame that suits it (see Anchor), and with it the last
    // picture's view.
    void Anchor(ExploreView& view);
    // Where the anchor of the view asked for starts on the path, in long double.
    Vector2 AnchorStart() const;
    // The rewriting state of the job explored, kept while its path stays; null when it does
    // not fit or finds no memory.
    const Rewriting* RewritingOfJob();
    // The size of the overview for the area, and whether the one drawn fits the job and size.
    QSize OverviewSize() const;
    bool OverviewCurrent() const;
    void ShowOverview();
    // Centres the view on the path point under the device point `at` of the overview.
    void CentreOnOverview(QPointF at);
    QPointF Centre() const;

    BitmapView& area_;
    Dialogs& dialogs_;
    bool exploring_ = false;
    ExploreTarget target_;
    std::uint64_t serial_ = 0; // counts the views asked for
    std::uint64_t shownSerial_ = 0; // the one shown last, where it was the newest then
    // The footprints of the views drawn, for the next ones at the same scale: one run at a
    // time uses them.
    std::shared_ptr<FootprintStore> footprints_ = std::make_shared<FootprintStore>();
    // The last picture drawn and the view it shows, in its own pixels.
    QImage shownImage_;
    ExploreView shownView_;
    // The view that stands for the whole one while its box is worked out.
    ExploreView standIn_;
    // For anchoring: the rewriting state of `rewritingJob_`'s path, and where the anchor of
    // the view asked for starts.
    std::unique_ptr<Rewriting> rewriting_;
    FractalJob rewritingJob_;
    Vector2 anchorStart_;
    std::optional<QPointF> dragFrom_;
    std::unique_ptr<ProgressDialog> progress_;
    QTimer progressOpener_;
    QTimer progressUpdater_;
    // The view asked for last was drawn and shows no line.
    bool noLine_ = false;
    // The overview: shown or not, the picture drawn for the job `overviewJob_` and its view,
    // and whether a press in it is being dragged.
    bool overviewShown_ = true;
    QImage overviewImage_;
    ExploreView overviewView_;
    std::optional<FractalJob> overviewJob_;
    bool overviewDrag_ = false;
    bool lineWidths_ = false;
    std::uint64_t viewsShown_ = 0;
    std::uint64_t viewsCancelled_ = 0;
    // Last: destroyed first, it stops the view being drawn before the rest goes.
    NewestRequestRunner runner_;
};

} // namespace ramivex

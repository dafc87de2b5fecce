#pragma once

#include "engine/coordinate.h"
#include "engine/drawing_area.h"
#include "engine/rewriting.h"
#include "engine/vector_sink.h"
#include "engine/view_colours.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace ramivex {

// Exploring: the final generation of a job seen through a similarity transform of its ideal
// path, at any depth and zoom, independently of the designed picture.
//
// The ideal path is the turtle's walk with the designed headings (the same turn arithmetic
// and wrapping) but without any rounding: it starts at (0, 0), every "F" and "G" is a step of
// length 1 in the direction of the heading (x to the right, y downwards, the heading growing
// counter-clockwise on screen), "F" draws it; colour codes recolour the lines in colour mode
// as in the designed drawing. The job's start point and step length play no part.

// The part of the path a picture shows: device = (path - origin) * scale.
struct ExploreView {
    int width = kDrawingWidth;
    int height = kDrawingHeight;
    Vector2 origin; // the path point at the top left corner of the picture
    Coordinate scale = 1; // device pixels per step
};

// The box of every drawn line's end points; empty when the final generation draws no line.
struct PathBox {
    bool empty = true;
    Vector2 low;
    Vector2 high;
};

// The box of the job's drawn lines. Where the walk meets at most a few hundred thousand
// (subtree, heading) pairs, as every angle whose headings do not drift does, it is composed
// from exact boxes per subtree and heading, with the designed headings: exact to the
// rounding of the sums, at any depth. Otherwise the ideal-path summaries bound it: exact
// (every end point looked at) for final generations of up to kExactBoxSymbols symbols, and
// beyond that within 2^-24 of its size (smaller by at most that), a ten-thousandth of a pixel
// in a whole view. Cancelled when `progress` returns false; the box is then unfinished.
DrawOutcome WholePathBox(
    const FractalJob& job, PathBox& box, const ProgressCallback& progress = {});

inline constexpr std::uint64_t kExactBoxSymbols = std::uint64_t { 1 } << 20;

// The same with the rewriting state built for the job's axiom, rules and iterations; nothing
// is looked at when it does not fit. The job-only form builds its own, and throws
// std::bad_alloc as Rewriting's constructor does.
DrawOutcome WholePathBox(const FractalJob& job, const Rewriting& rewriting, PathBox& box,
    const ProgressCallback& progress = {});

// The whole view: the box scaled by min((width - 20) / w, (height - 20) / h) for a box of
// w x h steps and centred, so that at least 10 device pixels stay free on every side. A
// side of length 0 leaves the other to decide; an empty box or a single point gets scale 1
// with the start in the centre. Widths and heights below 21 count as 21.
ExploreView WholeView(const PathBox& box, int width, int height);

// `zoom` times the scale of `whole`, centred on the point at the fractions (`centreX`,
// `centreY`) of the whole view's width and height (0.5, 0.5 is its centre).
// The centre is placed in long double, so that a view line's digits reach to a small share of
// a pixel at any zoom the window explores.
ExploreView ZoomedView(
    const ExploreView& whole, Coordinate zoom, Coordinate centreX, Coordinate centreY);

// The point of the job's drawn lines (its "F" steps, as the views draw them) nearest to
// `target`, in the coordinates of the ideal path, and its distance; none found when the final
// generation draws no line.
struct NearestPoint {
    bool found = false;
    Vector2 point;
    Coordinate distance = 0;
};

// Finds the nearest point by branch and bound over the summaries' discs, at any depth: a
// subtree whose disc lies farther from `target` than the nearest point found so far is passed
// over, and the first and last lines of a subtree give points on the path before it is
// looked into. Exact to the rounding of the sums (and of the turned summaries, where an angle
// drifts). Cancelled when `progress` returns false; `nearest` is then none.
DrawOutcome NearestLinePoint(const FractalJob& job, Vector2 target, NearestPoint& nearest,
    const ProgressCallback& progress = {});

// The same with the rewriting state built for the job, as for WholePathBox.
DrawOutcome NearestLinePoint(const FractalJob& job, const Rewriting& rewriting, Vector2 target,
    NearestPoint& nearest, const ProgressCallback& progress = {});

enum class ViewDetail {
    // Subtrees whose disc misses the view are passed over in one jump, those whose disc has
    // a radius below kDetailPixels (a quarter of a pixel; a sixteenth where it holds moves;
    // half of that where the line from its first line to its last is shorter than its
    // radius, as in a subtree that goes out and back) are drawn as that line: a subtree that
    // winds about within half a pixel inks more than that line, as lines of one colour are
    // one shape.
    LevelOfDetail,
    // Every step of the path is walked, every visible line drawn: for comparison.
    Full,
};

inline constexpr Coordinate kDetailPixels = 0.25L;

// Into a sink that takes pieces (VectorSink::Pieces), subtrees of one colour whose disc has
// a radius below this are stamped from a footprint drawn to the detail of the view.
inline constexpr Coordinate kStampPixels = 8.0L;

// The footprints of stamped subtrees, kept for the views of one path at the last few scales:
// the bands of a view share them instead of each making its own, and so do the views a pan
// moves to or a zoom comes back to. A footprint depends only on the path, the scale and its
// subtree and heading, so a view drawn with the store stamps exactly what it would have made
// itself. Drawings may share a store from several threads at once.
class FootprintStore {
public:
    FootprintStore();
    ~FootprintStore();
    FootprintStore(const FootprintStore&) = delete;
    FootprintStore& operator=(const FootprintStore&) = delete;

    // Makes room for `view`'s scale of the path of `job`, dropping what was kept for another
    // path or for the scale used longest ago. Only while no drawing uses the store; a drawing
    // of a path and scale not prepared does without it.
    void Prepare(const FractalJob& job, const ExploreView& view);

    // How many footprints it holds.
    std::size_t Size() const;

    class Shelf; // the footprints of one scale

    // Those of the path of `job` at `view`'s scale; null when they were not prepared.
    Shelf* ShelfFor(const FractalJob& job, const ExploreView& view) const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// What a view's drawing did, for measurements.
struct ViewStatistics {
    std::uint64_t symbolsWalked = 0;
    std::uint64_t subtreesPassed = 0; // outside the view
    std::uint64_t subtreesDrawnAsLines = 0; // below the detail
    std::uint64_t subtreesStamped = 0; // from footprints, into a sink that takes pieces
    std::uint64_t subtreesInked = 0; // buried in pieces of their colour already
    std::uint64_t linesDrawn = 0;

    // Those of another drawing added, as for the bands of one picture.
    ViewStatistics& operator+=(const ViewStatistics& other)
    {
        symbolsWalked += other.symbolsWalked;
        subtreesPassed += other.subtreesPassed;
        subtreesDrawnAsLines += other.subtreesDrawnAsLines;
        subtreesStamped += other.subtreesStamped;
        subtreesInked += other.subtreesInked;
        linesDrawn += other.linesDrawn;
        return *this;
    }
};

// A number of lines of a final generation, exact in 128 bits (a Koch curve at 20 iterations
// draws about 2^47); sums that would go beyond hold the largest value.
__extension__ typedef unsigned __int128 LineCount;

inline constexpr LineCount kMostLines = ~LineCount { 0 };

struct ViewAnchor; // engine/explore_anchor.h

// What to draw of a path and what to hear of it.
struct ViewRequest {
    ExploreView view;
    ViewDetail detail = ViewDetail::LevelOfDetail;
    // Footprints come from here where given (and prepared for this job and scale).
    FootprintStore* footprints = nullptr;
    // Where given, gets what the drawing did.
    ViewStatistics* statistics = nullptr;
    // Counts symbols of the final generation, a passed subtree all at once, and may cancel.
    ProgressCallback progress = {};
    // The rewriting state built for the job, where the caller has one, for the drawings that
    // take it from the request (the picture functions); one drawing at a time per state.
    const Rewriting* rewriting = nullptr;
    // Where given, only the first this many lines of the path are drawn (the draw-on): the
    // walk stops before the next line, so its turns and moves play no part. Subtrees passed
    // over or drawn as one line count all their lines at once.
    std::optional<LineCount> lines = std::nullopt;
    // How the lines are coloured: by the scheme (as designed), along the path or by branch
    // depth, against the whole generation's lines and deepest level, counted first. Along
    // the path a subtree drawn as one line or stamped takes the colour of its middle line,
    // and is only stamped where its lines span less than kStampSpan of a palette's run; by
    // depth a subtree drawn as one line takes the colour of the level its lines lie at on
    // average, and a stamped one is stamped level by level.
    ViewColours colours = {};
    // What the pictures of the view are drawn on (the canvas's concern; the walk draws lines).
    ViewBackground background = {};
    // Above 0: lines are drawn at their width, the first one this many pixels wide
    // (ZoomedLineWidth makes it from the job's) and each "!" multiplying the width by the
    // job's width factor (taken as 1 above 1), but never thinner than one pixel nor wider
    // than kWidestLine; a "["
    // saves the width and its "]" brings it back. 0: every line is one pixel wide, and the
    // sink never hears of a width.
    double lineWidth = 0;
    // Where given and not the path's start, `view` is in the frame of this subtree: its
    // origin is relative to the subtree's start point (engine/explore_anchor.h). Such a view
    // is drawn at the level of detail, whole: `detail` and `lines` play no part. An address
    // that names no anchor (FindAnchor) draws nothing.
    const ViewAnchor* anchor = nullptr;
};

inline constexpr long double kStampSpan = 1.0L / 1024;

// The widest line a view draws, in pixels.
inline constexpr double kWidestLine = 1 << 20;

// The width in pixels in `view` of a line `width` pixels wide in `whole`, the whole view of
// the same picture size that `view` was zoomed from: lines widen as the drawing is zoomed.
inline double ZoomedLineWidth(double width, const ExploreView& view, const ExploreView& whole)
{
    return static_cast<double>(width * (view.scale / whole.scale));
}

// Draws the final generation of `job` as `request.view` shows it into `sink`: only lines that
// may touch the picture (within one pixel of it) are handed over. The caller has checked
// CheckRewritingBudget; a job that fails it draws nothing.
DrawOutcome DrawView(VectorSink& sink, const FractalJob& job, const ViewRequest& request);

// The same with the rewriting state built for the job, as for WholePathBox; one drawing at a
// time per state.
DrawOutcome DrawView(VectorSink& sink, const FractalJob& job, const Rewriting& rewriting,
    const ViewRequest& request);

// How many lines (steps that draw) the final generation of `job` draws: from the summaries of
// the subtrees where they are balanced, walked symbol by symbol where not. Cancelled when
// `progress` returns false (counting symbols as DrawView does); `lines` is then unfinished.
DrawOutcome PathLines(const FractalJob& job, const Rewriting& rewriting, LineCount& lines,
    const ProgressCallback& progress = {});

// The first `numerator` / `denominator` of `total` lines, rounded down, exactly: `numerator`
// at most `denominator`, which is above 0. All of them at numerator == denominator.
LineCount LinesAtFraction(LineCount total, std::uint64_t numerator, std::uint64_t denominator);

} // namespace ramivex

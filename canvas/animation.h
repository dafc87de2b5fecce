#pragma once

#include "canvas/view_bands.h"
#include "engine/drawing_area.h"
#include "engine/explore_view.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ramivex {

// What an animation shows of a job, frame by frame, as explore views.
//
// Grow: the generations from 0 to the job's iterations, each in its whole view. A frame at a
// whole generation is that generation's whole view, pixel for pixel; a frame between
// generations g and g + 1 (at g + t) blends g's whole view into g + 1's, eased (the weight
// of g + 1 is 3t^2 - 2t^3, so the change starts and ends gently).
//
// Draw-on: the final generation's whole view, its first lines drawn: frame at fraction p
// draws the first floor(p * lines) of the lines (LinesAtFraction), the last frame all of
// them, which is the whole view pixel for pixel.
//
// Frame i of n stands at i / (n - 1) of the way (a single frame at the end).
enum class AnimationKind { Grow, DrawOn };

struct AnimationRequest {
    AnimationKind kind = AnimationKind::Grow;
    int width = kDrawingWidth;
    int height = kDrawingHeight;
    int frames = 2;
    Smoothing smoothing = Smoothing::Antialiased;
    unsigned threads = 1; // the bands of each drawing are drawn on up to this many
    // The views' colours and background (the frames stay opaque: no background counts as
    // the scheme's).
    ViewColours colours = {};
    ViewBackground background = {};
};

// Where a frame stands: generation `generation` plus `numerator` / `denominator` of the way
// to the next one (grow, below 1), or the first `numerator` / `denominator` of the lines
// (draw-on, 1 for all of them).
struct FramePlace {
    std::int32_t generation = 0;
    std::uint64_t numerator = 0;
    std::uint64_t denominator = 1;
};

FramePlace PlaceOfFrame(AnimationKind kind, std::int32_t iterations, int index, int frames);

// The frames of an animation of `job`, drawn one at a time into one picture. The rewriting
// state of each generation a grow draws is built for it; the draw-on draws with `rewriting`,
// the state built for the job, which outlives this. A job that does not fit the budget
// draws empty frames.
class AnimationFrames {
public:
    AnimationFrames(
        const FractalJob& job, const Rewriting& rewriting, const AnimationRequest& request);
    ~AnimationFrames();
    AnimationFrames(const AnimationFrames&) = delete;
    AnimationFrames& operator=(const AnimationFrames&) = delete;

    const AnimationRequest& Request() const { return request_; }

    // Draws frame `index` (0 to frames - 1) into Pixels(). `progress` hears the symbols of
    // each drawing the frame needs, from 0 for each, and may cancel; after a cancel the
    // pixels are unfinished. Memory that runs out throws std::bad_alloc.
    DrawOutcome Draw(int index, const ProgressCallback& progress = {});

    // width x height pixels 0xAARRGGBB (opaque), rows width * 4 bytes apart.
    const std::uint32_t* Pixels() const { return pixels_.data(); }

private:
    struct Still {
        std::int32_t generation = -1;
        std::vector<std::uint32_t> pixels;
    };

    // The whole view of generation `generation`, drawn once for the frames that need it,
    // in place of a still other than that of generation `keep`; null when cancelled.
    const Still* StillOf(
        std::int32_t generation, std::int32_t keep, const ProgressCallback& progress);

    // Draws `request` of `job` as the renderer draws a still PNG, into `into`.
    DrawOutcome DrawInto(
        std::vector<std::uint32_t>& into, const FractalJob& job, const ViewRequest& request);

    FractalJob job_;
    const Rewriting& rewriting_;
    AnimationRequest request_;
    BandEdges edges_;
    std::vector<std::uint32_t> pixels_;
    // Grow: the two generations drawn last.
    Still stills_[2];
    // Draw-on: the final generation's whole view and lines, once known.
    bool placed_ = false;
    ExploreView whole_;
    LineCount lines_ = 0;
    std::unique_ptr<FootprintStore> footprints_;
};

} // namespace ramivex

#pragma once

#include "canvas/view_bands.h"
#include "engine/drawing_area.h"
#include "engine/explore_view.h"
#include "engine/growth.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace ramivex {

// What an animation shows of a job, frame by frame, as explore views.
//
// Grow: the generations from 0 to the job's iterations. A frame at a whole generation is that
// generation's whole view, pixel for pixel; a frame between generations g and g + 1 (at
// g + t) draws generation g + 1 with what the last rewriting added opened by the fraction t
// (GrowthStage: its turns by t of the angle, its steps grown from a straight step as long as
// the one they replace), in the whole view of that path: the view goes from g's whole view
// to g + 1's without a jump. Where generation g draws nothing or a single point (an axiom
// "X"), every frame up to g + 1 is in g + 1's whole view, so that the path grows from that
// point. Where the rules leave no room for the codes GrowthStage needs,
// the frame blends g's whole view into g + 1's instead (the weight of g + 1 is 3t^2 - 2t^3).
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
    // The frames between generations, which no still has to match, are cut into this many
    // bands (at most 8), each drawn with a rewriting state of its own: one per thread where
    // speed counts (the window's play: at the plant's middle depths the opened turns leave
    // few footprints to share, and one band takes three times a still's time), one where
    // memory does (a video).
    unsigned growingBands = 1;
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

    // The whole view of generation `generation` drawn into `into`.
    DrawOutcome DrawStill(std::int32_t generation, std::vector<std::uint32_t>& into,
        const ProgressCallback& progress);

    // The whole view of generation `generation`, drawn once for the frames that need it,
    // in place of a still other than that of generation `keep`; null when cancelled.
    const Still* StillOf(
        std::int32_t generation, std::int32_t keep, const ProgressCallback& progress);

    // Draws the frame at `generation` + t (0 < t < 1) through its growth stage; false where
    // the stage has none, `outcome` then untouched.
    bool DrawGrowing(
        std::int32_t generation, double t, const ProgressCallback& progress, DrawOutcome& outcome);

    // Draws `request` of `job` into `into` cut at `edges`: at edges_, as the renderer draws
    // a still PNG.
    DrawOutcome DrawInto(std::vector<std::uint32_t>& into, const FractalJob& job,
        const ViewRequest& request, const BandEdges& edges);

    FractalJob job_;
    const Rewriting& rewriting_;
    AnimationRequest request_;
    BandEdges edges_;
    static constexpr unsigned kMostGrowingBands = 8;
    BandEdges growingEdges_; // of the frames between generations
    std::vector<std::uint32_t> pixels_;
    // Grow: the two generations drawn last where frames between them blend them, and the
    // stage from the generation drawn last (none where it has none).
    Still stills_[2];
    std::int32_t stageGeneration_ = -1;
    std::optional<GrowthStage> stage_;
    // Whether the stage's view is known, and the view of all its frames where one holds.
    bool stagePlaced_ = false;
    std::optional<ExploreView> fixedView_;
    // Draw-on: the final generation's whole view and lines, once known.
    bool placed_ = false;
    ExploreView whole_;
    LineCount lines_ = 0;
    std::unique_ptr<FootprintStore> footprints_;
};

} // namespace ramivex

#pragma once

#include "engine/drawing_area.h"
#include "engine/rewriting.h"

#include <cstdint>
#include <string_view>

namespace ramivex {

// The drawing area a fit places a drawing in: the drawn lines must lie in the pixels
// margin+1 .. width-2-margin and margin+1 .. height-2-margin, inside the one-pixel frame.
struct FitArea {
    int width = kDrawingWidth;
    int height = kDrawingHeight;
    int margin = 5;
};

enum class FitOutcome {
    Fitted, // x0, y0 and displacement place the drawing inside the area
    TooLarge, // even a step length of 2 does not fit
    NothingToFit, // the final generation draws no line
    Cancelled,
};

struct Fit {
    FitOutcome outcome = FitOutcome::TooLarge;
    std::int32_t x0 = 0;
    std::int32_t y0 = 0;
    std::int32_t displacement = 0;
};

// The sentence that tells the user why a fit placed nothing; empty for Fitted and Cancelled.
std::string_view FitMessage(FitOutcome outcome);

// Finds the largest step length (2 at least) with which the final generation of `job`,
// walked with the exact rounding of every step, lies inside `area`, and the start point
// (within 0 .. width-1, 0 .. height-1) that centres it there. The job's own start point and
// step length are ignored. The shape changes with the step length (every step rounds), so
// each candidate is walked in full: a handful of walks of the final generation. `progress`
// receives the symbols of the current walk and may cancel.
Fit FitToArea(
    const FractalJob& job, const FitArea& area = {}, const ProgressCallback& progress = {});

// The same with the rewriting state built for `job`, shared by every walk.
Fit FitToArea(const FractalJob& job, const Rewriting& rewriting, const FitArea& area = {},
    const ProgressCallback& progress = {});

} // namespace ramivex

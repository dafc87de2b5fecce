#pragma once

#include "engine/drawing_surface.h"
#include "engine/rewriting.h"

#include <cstdint>
#include <optional>

namespace ramivex {

// The box of every drawn line's end points of a job's final generation, as the designed walk
// from (x0, y0) with steps of D pixels draws it.
struct LineBox {
    bool empty = true; // no line at all
    Point min;
    Point max;
    std::uint64_t symbols = 0; // the length of the final generation, saturating
};

// The line box worked out from summaries of the subtrees (per symbol, depth and heading)
// instead of a walk, where that is exact: every heading the walk meets has a step that does
// not depend on the position (Turtle::PassingView::StepIfExact), and every point stays within 2^40
// pixels of the corner. Then the box is the one the walk would give, whatever the number of
// symbols. nullopt otherwise, and when the summaries would take more than a fixed amount of
// work (headings that keep drifting, say): the caller walks instead.
// `rewriting` is the state built for the job's axiom, rules and iterations; when it does not
// fit, the box is empty, as DrawFractal then draws nothing.
std::optional<LineBox> ExactLineBox(const FractalJob& job, const Rewriting& rewriting);

} // namespace ramivex

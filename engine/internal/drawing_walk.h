#pragma once

#include "engine/drawing_surface.h"
#include "engine/rewriting.h"

#include <cstddef>
#include <cstdint>

namespace ramivex {

// How DrawFractal walks the final generation.
enum class WalkMode {
    // Stretches of symbols whose walk sets no pixel inside the surface are passed over in one
    // jump where the turtle's steps there are known not to depend on where it stands (see
    // SubtreeSummaries); the picture is the same as the plain walk's. The default.
    PassOutside,
    // The same, but subtrees of any size are considered, not only those large enough for the
    // jump to pay: for tests, to reach the passing in small drawings.
    PassOutsideAtAnySize,
    // Every symbol walked in turn, up to the last one even after the last line.
    Plain,
};

// What a drawing did, for measurements.
struct WalkStatistics {
    std::uint64_t symbolsWalked = 0;
    std::uint64_t symbolsPassed = 0;
    std::uint64_t subtreesPassed = 0;
    std::uint64_t summaryWork = 0; // symbols of expansions composed into summaries
    std::size_t summaryPeakBytes = 0;
    std::uint64_t summaryEvictions = 0;
};

// DrawFractal with the walk chosen, and what it did in `statistics` when not null.
DrawOutcome DrawFractal(DrawingSurface& surface, const FractalJob& job,
    const ProgressCallback& progress, WalkMode mode, WalkStatistics* statistics = nullptr);

// The same with the rewriting state built for `job`.
DrawOutcome DrawFractal(DrawingSurface& surface, const FractalJob& job, const Rewriting& rewriting,
    const ProgressCallback& progress, WalkMode mode, WalkStatistics* statistics = nullptr);

} // namespace ramivex

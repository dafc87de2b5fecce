#pragma once

// The lines of an anchored view's own subtree, walked symbol by symbol in the subtree's frame
// and nothing else of the path: what deep anchored views are checked against. The subtree is
// a few thousand steps long, so its walk from its own start is exact to far below a pixel
// wherever the whole path lies.

#include "engine/explore_anchor.h"
#include "engine/testing/path_reference.h"

#include <optional>
#include <string>
#include <vector>

namespace ramivex::testing {

struct ReferenceLine {
    double x1, y1, x2, y2;
    Colour colour;
};

// The lines of the subtree that `anchor` names, in device pixels of `view` (whose origin is
// relative to the subtree's start), those that may touch the view as a view hands them
// over (within 1.5 px); nullopt when the address names no subtree. `symbolsWalked` gets the
// length of the subtree.
inline std::optional<std::vector<ReferenceLine>> AnchoredSubtreeLines(const FractalJob& job,
    const ViewAnchor& anchor, const ExploreView& view, std::uint64_t* symbolsWalked = nullptr)
{
    const std::optional<AnchorSubtree> subtree = FindAnchor(job, Rewriting(job), anchor);
    if (!subtree)
        return std::nullopt;
    // Generation `depth` of the subtree's symbol, entered at its heading, from (0, 0).
    FractalJob own = job;
    own.axiom = std::string(1, static_cast<char>(subtree->symbol));
    own.iterations = subtree->depth;
    own.heading = subtree->heading;
    const bool colourMode = job.drawColour == job.backColour;
    std::vector<ReferenceLine> lines;
    std::uint64_t steps = 0;
    WalkIdealPath(own, [&](const Vector2& from, const Vector2& to, int code) {
        ++steps;
        const auto x
            = [&](Coordinate v) { return static_cast<double>((v - view.origin.x) * view.scale); };
        const auto y
            = [&](Coordinate v) { return static_cast<double>((v - view.origin.y) * view.scale); };
        const double x1 = x(from.x), y1 = y(from.y), x2 = x(to.x), y2 = y(to.y);
        if (std::max(x1, x2) < -1.5 || std::min(x1, x2) > view.width + 1.5
            || std::max(y1, y2) < -1.5 || std::min(y1, y2) > view.height + 1.5)
            return;
        const Colour colour = code >= 0 ? ColourPalette[static_cast<std::size_t>(code)]
            : colourMode                ? kLime
                                        : job.drawColour;
        lines.push_back({ x1, y1, x2, y2, colour });
    });
    if (symbolsWalked != nullptr)
        *symbolsWalked = steps;
    return lines;
}

} // namespace ramivex::testing

#pragma once

#include "engine/explore_view.h"
#include "engine/rewriting.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ramivex {

// Views without a floor: a view anchored to a subtree of the derivation keeps its origin
// relative to that subtree's start point instead of the path's, so that it is placed as
// finely as the subtree is small, however long the whole path is (Koch at 100 iterations is
// 5e47 steps long, far beyond the 2^-64 of long double).
//
// The subtree is named by its address: the index of its root in the axiom, then at each
// level the index of the child in the expansion of the subtree above, as the explore walk
// meets them (a kept string or a chain of one-symbol expansions counts as the subtree it
// stands for). The empty address is the path's start: a view anchored there is an ordinary
// view.
//
// Drawing an anchored view places every subtree relative to the anchor along the path:
// those before it backwards from its start, those after it forwards from its end, each
// sum in 113 bits, so that a part of the path near the view is placed from the parts between
// it and the anchor only, never from a coordinate of the whole path. The subtrees before the
// anchor on every level above it must be balanced (no "]" before it brings back a state saved
// outside); AnchorSubtree tells.
struct ViewAnchor {
    std::vector<std::uint32_t> address;

    friend bool operator==(const ViewAnchor&, const ViewAnchor&) = default;
};

// The subtree an address names, as found in the job's derivation.
struct AnchorSubtree {
    unsigned char symbol = 0;
    std::int32_t depth = 0;
    double heading = 0; // the designed heading the walk enters it with
    Coordinate radius = 0; // of the disc that holds its points, in steps
    // Its start on the path (from the path's start), in long double: as fine as the whole
    // path's size allows, for leaving the anchor when a view zooms out.
    Vector2 start;
};

// The subtree that `anchor` names in `job` (built into `rewriting`); nullopt when the address
// names none, or one that cannot anchor a view (see ViewAnchor).
std::optional<AnchorSubtree> FindAnchor(
    const FractalJob& job, const Rewriting& rewriting, const ViewAnchor& anchor);

// Moves `anchor` to the deepest subtree whose disc holds the centre of `view` and is at
// least as wide as the view (the path's start where none is), and `view`'s origin with it,
// so that the same picture is drawn from a frame as fine as the view needs. The view's frame
// is that of `anchor` before and after. False, with nothing changed, when `anchor` cannot
// anchor a view.
bool Reanchor(
    const FractalJob& job, const Rewriting& rewriting, ViewAnchor& anchor, ExploreView& view);

// `zoom` times the scale of `whole`, centred on the point at the offset (`offsetX`,
// `offsetY`) from the anchor's start, in fractions of the whole view's width and height: a
// view in the anchor's frame, as an anchored view line keeps it.
ExploreView AnchoredZoomedView(
    const ExploreView& whole, Coordinate zoom, Coordinate offsetX, Coordinate offsetY);

// The offset of the centre of `view` (in its anchor's frame) from the anchor's start, in
// fractions of the width and height of `whole`.
Vector2 AnchoredCentre(const ExploreView& whole, const ExploreView& view);

// The point of the job's drawn lines nearest to `target`, both in the frame of `anchor`, by
// branch and bound over the summaries' discs placed from the anchor (as NearestLinePoint, but
// exact at any depth where the anchored walk is): none found when the drawing has no line or
// `anchor` cannot anchor a view.
NearestPoint NearestAnchoredLinePoint(
    const FractalJob& job, const Rewriting& rewriting, const ViewAnchor& anchor, Vector2 target);

// Zooms beyond this times the whole view are anchored by the window and the renderer; below,
// views stay unanchored, as they were before anchors.
inline constexpr Coordinate kAnchorZoom = 1e9L;

// The address as text: its indices joined by points ("0.2.1.3"); "" for the path's start.
std::string AnchorText(const ViewAnchor& anchor);

// The address of such a text: indices of decimal digits, each below 2^32, joined by single
// points, at most kMostAnchorLevels of them; nullopt for any other text (the empty text too).
std::optional<ViewAnchor> ConvertAnchor(std::string_view text);

inline constexpr std::size_t kMostAnchorLevels = 100000;

} // namespace ramivex

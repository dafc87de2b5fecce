#pragma once

#include "engine/explore_view.h"
#include "engine/rewriting.h"

#include <QImage>

namespace ramivex {

// An explore view as the drawing area shows it: a picture of view.width x view.height device
// pixels in Format_ARGB32_Premultiplied, opaque, on the job's background with smooth
// (anti-aliased) lines one device pixel wide in the job's colours, as the renderer draws its
// views. Cancelled when `progress` returns false; the picture is then unfinished and not to be
// shown; `progress` is called on the calling thread only. Safe on any thread; the picture is
// drawn in bands (as DrawViewBands draws them) on up to eight threads of its own. Throws
// std::bad_alloc when the picture cannot be made. The bands share their footprints
// through `footprints` (prepared here for this view), which later views of the same job may
// use again; without one they share a store of their own. With a `lineWidth` above 0 the
// lines are drawn at their width (ViewRequest::lineWidth). The lines take `colours`. With
// `anchor`, `view` is in the frame of that subtree (engine/explore_anchor.h).
DrawOutcome DrawExploreImage(QImage& image, const FractalJob& job, const ExploreView& view,
    const ProgressCallback& progress = {}, FootprintStore* footprints = nullptr,
    double lineWidth = 0, const ViewColours& colours = {}, const ViewAnchor* anchor = nullptr);

} // namespace ramivex

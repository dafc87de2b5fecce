#include "ui/explore_image.h"

#include "canvas/view_bands.h"

#include <algorithm>
#include <new>

namespace ramivex {

namespace {

// Bands at least this high; a picture is cut into at most kMostBands of them, whatever the
// threads, so that it is the same on every machine.
constexpr int kLeastBandHeight = 32;
constexpr int kMostBands = 8;

} // namespace

// The bands are drawn side by side, each on a thread of its own: a view's cost follows its
// pixels, so the bands share it.
DrawOutcome DrawExploreImage(QImage& image, const FractalJob& job, const ExploreView& view,
    const ProgressCallback& progress, FootprintStore* footprints, double lineWidth,
    const ViewColours& colours, const ViewAnchor* anchor)
{
    QImage drawn(view.width, view.height, QImage::Format_ARGB32_Premultiplied);
    if (drawn.isNull())
        throw std::bad_alloc();
    // The rows are written from the bands' threads: the image must not detach meanwhile.
    uchar* const bits = drawn.bits();
    const qsizetype rowBytes = drawn.bytesPerLine();
    const BandFinish copy = [bits, rowBytes](const ViewBand& band, int) {
        for (int y = 0; y < band.Height(); ++y)
            band.ArgbRow(y, reinterpret_cast<std::uint32_t*>(bits + (band.Top() + y) * rowBytes));
    };
    const BandEdges edges
        = EvenBands(view.height, std::clamp(view.height / kLeastBandHeight, 1, kMostBands));
    const unsigned threads = std::min(UsableCores(), static_cast<unsigned>(kMostBands));
    const ViewRequest request { .view = view,
        .footprints = footprints,
        .progress = progress,
        .colours = colours,
        .lineWidth = lineWidth,
        .anchor = anchor };
    if (DrawViewBands(job, request, Smoothing::Antialiased, edges, threads, copy, {})
        != DrawOutcome::Finished)
        return DrawOutcome::Cancelled;
    image = std::move(drawn);
    return DrawOutcome::Finished;
}

} // namespace ramivex

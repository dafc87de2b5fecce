#include "ui/explore_image.h"

#include "canvas/view_picture.h"

#include <new>

namespace ramivex {

DrawOutcome DrawExploreImage(
    QImage& image, const FractalJob& job, const ExploreView& view, const ProgressCallback& progress)
{
    ViewImage drawn(view.width, view.height);
    if (!drawn.Ok())
        throw std::bad_alloc();
    const DrawOutcome outcome = DrawViewImage(drawn, job, view, Smoothing::Antialiased, progress);
    if (outcome != DrawOutcome::Finished)
        return outcome;
    // The same layout: one copy into memory of the image's own.
    image = QImage(drawn.Data(), drawn.Width(), drawn.Height(), drawn.Stride(),
        QImage::Format_ARGB32_Premultiplied)
                .copy();
    if (image.isNull())
        throw std::bad_alloc();
    return outcome;
}

} // namespace ramivex

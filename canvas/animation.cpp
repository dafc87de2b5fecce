#include "canvas/animation.h"

#include <algorithm>
#include <cmath>

namespace ramivex {

FramePlace PlaceOfFrame(AnimationKind kind, std::int32_t iterations, int index, int frames)
{
    const std::int32_t last = std::max(iterations, 0);
    if (frames <= 1 || index >= frames - 1)
        return { last, kind == AnimationKind::DrawOn ? 1u : 0u, 1 };
    const auto step = static_cast<std::uint64_t>(std::max(index, 0));
    const auto steps = static_cast<std::uint64_t>(frames - 1);
    if (kind == AnimationKind::DrawOn)
        return { last, step, steps };
    const std::uint64_t travelled = static_cast<std::uint64_t>(last) * step;
    return { static_cast<std::int32_t>(travelled / steps), travelled % steps, steps };
}

AnimationFrames::AnimationFrames(
    const FractalJob& job, const Rewriting& rewriting, const AnimationRequest& request)
    : job_(job)
    , rewriting_(rewriting)
    , request_(request)
    , edges_(BandsOfRows(request.height, PngBandRows(request.width, request.height)))
    , pixels_(static_cast<std::size_t>(request.width) * static_cast<std::size_t>(request.height))
{
}

AnimationFrames::~AnimationFrames() = default;

namespace {

// Frames are opaque: a request without a background has the scheme's.
ViewBackground Opaque(ViewBackground background)
{
    return background.kind == ViewBackground::Kind::None ? ViewBackground {} : background;
}

} // namespace

DrawOutcome AnimationFrames::DrawInto(
    std::vector<std::uint32_t>& into, const FractalJob& job, const ViewRequest& request)
{
    into.resize(pixels_.size());
    const auto width = static_cast<std::size_t>(request_.width);
    const BandFinish finish = [&into, width](const ViewBand& band, int) {
        for (int y = 0; y < band.Height(); ++y)
            band.ArgbRow(y, into.data() + static_cast<std::size_t>(band.Top() + y) * width);
    };
    return DrawViewBands(job, request, request_.smoothing, edges_, request_.threads, finish,
        [](int) { return true; });
}

const AnimationFrames::Still* AnimationFrames::StillOf(
    std::int32_t generation, std::int32_t keep, const ProgressCallback& progress)
{
    for (const Still& still : stills_)
        if (still.generation == generation)
            return &still;
    Still& still = stills_[0].generation == keep ? stills_[1] : stills_[0];
    still.generation = -1;
    FractalJob job = job_;
    job.iterations = generation;
    const Rewriting rewriting(job.axiom, job.rules, generation);
    PathBox box;
    if (WholePathBox(job, rewriting, box, progress) == DrawOutcome::Cancelled)
        return nullptr;
    const ExploreView view = WholeView(box, request_.width, request_.height);
    if (DrawInto(still.pixels, job,
            { .view = view,
                .progress = progress,
                .rewriting = &rewriting,
                .colours = request_.colours,
                .background = Opaque(request_.background) })
        == DrawOutcome::Cancelled)
        return nullptr;
    still.generation = generation;
    return &still;
}

DrawOutcome AnimationFrames::Draw(int index, const ProgressCallback& progress)
{
    const FramePlace place = PlaceOfFrame(request_.kind, job_.iterations, index, request_.frames);
    if (request_.kind == AnimationKind::DrawOn) {
        if (!placed_) {
            PathBox box;
            if (WholePathBox(job_, rewriting_, box, progress) == DrawOutcome::Cancelled
                || PathLines(job_, rewriting_, lines_, progress) == DrawOutcome::Cancelled)
                return DrawOutcome::Cancelled;
            whole_ = WholeView(box, request_.width, request_.height);
            footprints_ = std::make_unique<FootprintStore>();
            placed_ = true;
        }
        ViewRequest request { .view = whole_,
            .footprints = footprints_.get(),
            .progress = progress,
            .rewriting = &rewriting_,
            .colours = request_.colours,
            .background = Opaque(request_.background) };
        if (place.numerator < place.denominator)
            request.lines = LinesAtFraction(lines_, place.numerator, place.denominator);
        return DrawInto(pixels_, job_, request);
    }
    const Still* from = StillOf(place.generation, place.generation + 1, progress);
    if (from == nullptr)
        return DrawOutcome::Cancelled;
    if (place.numerator == 0) {
        pixels_ = from->pixels;
        return DrawOutcome::Finished;
    }
    const Still* to = StillOf(place.generation + 1, place.generation, progress);
    if (to == nullptr)
        return DrawOutcome::Cancelled;
    const double t = static_cast<double>(place.numerator) / static_cast<double>(place.denominator);
    const auto weight = static_cast<std::uint32_t>(std::lround(t * t * (3 - 2 * t) * 256));
    for (std::size_t i = 0; i < pixels_.size(); ++i) {
        const std::uint32_t a = from->pixels[i];
        const std::uint32_t b = to->pixels[i];
        std::uint32_t blended = 0xFF000000u;
        for (const int shift : { 0, 8, 16 }) {
            const std::uint32_t ca = (a >> shift) & 0xFF;
            const std::uint32_t cb = (b >> shift) & 0xFF;
            blended |= ((ca * (256 - weight) + cb * weight + 128) >> 8) << shift;
        }
        pixels_[i] = blended;
    }
    return DrawOutcome::Finished;
}

} // namespace ramivex

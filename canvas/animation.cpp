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
    , growingEdges_(EvenBands(request.height,
          static_cast<int>(std::clamp(request.growingBands, 1u, kMostGrowingBands))))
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

DrawOutcome AnimationFrames::DrawInto(std::vector<std::uint32_t>& into, const FractalJob& job,
    const ViewRequest& request, const BandEdges& edges)
{
    into.resize(pixels_.size());
    const auto width = static_cast<std::size_t>(request_.width);
    const BandFinish finish = [&into, width](const ViewBand& band, int) {
        for (int y = 0; y < band.Height(); ++y)
            band.ArgbRow(y, into.data() + static_cast<std::size_t>(band.Top() + y) * width);
    };
    return DrawViewBands(job, request, request_.smoothing, edges, request_.threads, finish,
        [](int) { return true; });
}

DrawOutcome AnimationFrames::DrawStill(
    std::int32_t generation, std::vector<std::uint32_t>& into, const ProgressCallback& progress)
{
    FractalJob job = job_;
    job.iterations = generation;
    const Rewriting rewriting(job.axiom, job.rules, generation);
    PathBox box;
    if (WholePathBox(job, rewriting, box, progress) == DrawOutcome::Cancelled)
        return DrawOutcome::Cancelled;
    const ExploreView view = WholeView(box, request_.width, request_.height);
    return DrawInto(into, job,
        { .view = view,
            .progress = progress,
            .rewriting = &rewriting,
            .colours = request_.colours,
            .background = Opaque(request_.background) },
        edges_);
}

const AnimationFrames::Still* AnimationFrames::StillOf(
    std::int32_t generation, std::int32_t keep, const ProgressCallback& progress)
{
    for (const Still& still : stills_)
        if (still.generation == generation)
            return &still;
    Still& still = stills_[0].generation == keep ? stills_[1] : stills_[0];
    still.generation = -1;
    if (DrawStill(generation, still.pixels, progress) == DrawOutcome::Cancelled)
        return nullptr;
    still.generation = generation;
    return &still;
}

bool AnimationFrames::DrawGrowing(
    std::int32_t generation, double t, const ProgressCallback& progress, DrawOutcome& outcome)
{
    if (stageGeneration_ != generation) {
        stage_.reset();
        stageGeneration_ = -1;
        stage_ = GrowthStage::Of(job_, generation);
        stageGeneration_ = generation;
        stagePlaced_ = false;
    }
    if (!stage_)
        return false;
    outcome = DrawOutcome::Cancelled;
    const auto boxAt = [this, &progress](double at, PathBox& box) {
        return WholePathBox(stage_->At(at), stage_->State(), box, progress)
            == DrawOutcome::Finished;
    };
    if (!stagePlaced_) {
        // Where generation g draws nothing, or a single point, the whole view of the frames
        // would blow the first sprouts up to the picture's size: they grow in g + 1's.
        PathBox start;
        if (!boxAt(0, start))
            return true;
        fixedView_.reset();
        if (start.empty || (start.low.x == start.high.x && start.low.y == start.high.y)) {
            PathBox end;
            if (!boxAt(1, end))
                return true;
            fixedView_ = WholeView(end, request_.width, request_.height);
        }
        stagePlaced_ = true;
    }
    const FractalJob job = stage_->At(t);
    ExploreView view;
    if (fixedView_) {
        view = *fixedView_;
    } else {
        PathBox box;
        if (!boxAt(t, box))
            return true;
        view = WholeView(box, request_.width, request_.height);
    }
    outcome = DrawInto(pixels_, job,
        { .view = view,
            .progress = progress,
            .rewriting = &stage_->State(),
            .colours = request_.colours,
            .background = Opaque(request_.background) },
        growingEdges_);
    return true;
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
        return DrawInto(pixels_, job_, request, edges_);
    }
    if (place.numerator == 0) {
        // Straight into the frame, where no blend needs the still again.
        if (stageGeneration_ != place.generation || stage_)
            return DrawStill(place.generation, pixels_, progress);
        const Still* still = StillOf(place.generation, place.generation + 1, progress);
        if (still == nullptr)
            return DrawOutcome::Cancelled;
        pixels_ = still->pixels;
        return DrawOutcome::Finished;
    }
    const double t = static_cast<double>(place.numerator) / static_cast<double>(place.denominator);
    if (DrawOutcome outcome = DrawOutcome::Finished;
        DrawGrowing(place.generation, t, progress, outcome))
        return outcome;
    const Still* from = StillOf(place.generation, place.generation + 1, progress);
    if (from == nullptr)
        return DrawOutcome::Cancelled;
    const Still* to = StillOf(place.generation + 1, place.generation, progress);
    if (to == nullptr)
        return DrawOutcome::Cancelled;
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

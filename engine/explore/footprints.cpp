#include "engine/explore/footprints.h"

#include "engine/explore/path_walk.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ramivex {

struct FootprintStore::State {
    // Zooming in and out again comes back to the scales of the last few views.
    static constexpr std::size_t kScales = 4;

    bool prepared = false;
    FractalJob path;
    std::vector<std::unique_ptr<Shelf>> shelves; // the latest scale first
};

FootprintStore::FootprintStore()
    : state_(std::make_unique<State>())
{
}

FootprintStore::~FootprintStore() = default;

namespace {

bool SamePath(const FractalJob& a, const FractalJob& b)
{
    return a.axiom == b.axiom && a.rules == b.rules && a.iterations == b.iterations
        && a.angle == b.angle && a.roles == b.roles && SameShape(a, b);
}

} // namespace

void FootprintStore::Prepare(const FractalJob& job, const ExploreView& view)
{
    State& state = *state_;
    if (!state.prepared || !SamePath(job, state.path)) {
        state.shelves.clear();
        state.path = job;
        state.prepared = true;
    }
    const auto found = std::find_if(state.shelves.begin(), state.shelves.end(),
        [&view](const std::unique_ptr<Shelf>& shelf) { return shelf->scale == view.scale; });
    if (found != state.shelves.end()) {
        std::rotate(state.shelves.begin(), found, found + 1);
        return;
    }
    if (state.shelves.size() == State::kScales)
        state.shelves.pop_back();
    state.shelves.insert(state.shelves.begin(), std::make_unique<Shelf>(view.scale));
}

FootprintStore::Shelf* FootprintStore::ShelfFor(
    const FractalJob& job, const ExploreView& view) const
{
    if (!state_->prepared || !SamePath(job, state_->path))
        return nullptr;
    for (const std::unique_ptr<Shelf>& shelf : state_->shelves)
        if (shelf->scale == view.scale)
            return shelf.get();
    return nullptr;
}

std::size_t FootprintStore::Size() const
{
    std::size_t size = 0;
    for (const std::unique_ptr<Shelf>& shelf : state_->shelves)
        size += shelf->Size();
    return size;
}

namespace {

// Walks one subtree from (0, 0) at a heading as a view draws it: a subtree whose disc is
// below LineDetail(summary, `detailRadius`), measured at `detailScale` per
// step, is drawn as one line from its first line to its last. Each line goes to `draw` at
// `outScale` per step with the subtree's start at `start`, with the nesting level of "[" it
// lies at from the subtree's start (a subtree drawn as one line: where its lines lie on
// average). Its states go onto `saved`, the
// stack of the walk that met the subtree.
template <class DrawLine> class SubtreeLineWalk {
public:
    SubtreeLineWalk(PathSummaries& summaries, const FractalJob& job, double heading,
        Coordinate detailScale, Coordinate detailRadius, Coordinate outScale, Vector2 start,
        DrawLine draw, PathTurtle::SavedStack& saved)
        : turtle_(job, &saved)
        , summaries_(summaries)
        , detailScale_(detailScale)
        , detailRadius_(detailRadius)
        , scale_(outScale)
        , start_(start)
        , draw_(std::move(draw))
    {
        turtle_.heading = heading;
    }

    bool Symbols(const char* symbols, std::size_t count)
    {
        turtle_.Walk(
            symbols, count, [this](const Vector2& from, const Vector2& to) { Draw(from, to); });
        return true;
    }

    GenerationMap::Enter Decide(unsigned char symbol, std::int32_t depth)
    {
        const PathSummaries::Summary* summary = summaries_.Find(symbol, depth);
        if (summary == nullptr || !summary->balanced)
            return GenerationMap::Enter::Yes;
        if (summary->radius * detailScale_ >= LineDetail(*summary, detailRadius_)
            && !Straight(*summary)) {
            // Entered unless it adds nothing (a line costs less than asking), or its
            // footprint is at hand.
            if (ink_ != nullptr && summary->lines >= kLinesWorthAsking && Inked(*summary)) {
                turtle_.Pass(*summary);
                return GenerationMap::Enter::Passed;
            }
            if (inside_ != nullptr && depth < below_ && summary->hasLine
                && OrInside(symbol, depth, *summary)) {
                turtle_.Pass(*summary);
                return GenerationMap::Enter::Passed;
            }
            return GenerationMap::Enter::Yes;
        }
        const Direction& heading = turtle_.Heading();
        const Vector2 first = Rotate(summary->firstLine, heading);
        const Vector2 last = Rotate(summary->lastLine, heading);
        const Vector2 from { turtle_.at.x + first.x, turtle_.at.y + first.y };
        const Vector2 to { turtle_.at.x + last.x, turtle_.at.y + last.y };
        turtle_.Pass(*summary);
        if (summary->hasLine)
            Draw(from, to, static_cast<std::size_t>(MeanNesting(*summary)));
        return GenerationMap::Enter::Passed;
    }

    // Where given, the samples drawn so far at `outScale`: a subtree whose disc they already
    // cover sets nothing more and is passed over.
    void PassInked(const SampleBits* ink) { ink_ = ink; }

    // Where given, dense subtrees (as `maker` tells) of kSmallestInside to kStampPixels
    // pixels across, below `depth` (that of the footprint's own subtree), come from `inside`
    // with `levels` - 1 levels of their own, ored into `bits` at the sample nearest their
    // start.
    void OrFootprints(FootprintSource* inside, SampleBits* bits, const FootprintMaker* maker,
        std::int32_t depth, int levels)
    {
        inside_ = inside;
        levels_ = levels;
        below_ = depth;
        bits_ = bits;
        maker_ = maker;
    }

private:
    // A subtree with fewer lines than this is drawn rather than looked up in the ink.
    static constexpr LineCount kLinesWorthAsking = 4;

    // Whether the samples drawn so far cover every sample the subtree's lines would set: those
    // within half a pixel of its disc.
    bool Inked(const PathSummaries::Summary& summary)
    {
        const Vector2 centre = Rotate(summary.centre, turtle_.Heading());
        const auto x = static_cast<double>((turtle_.at.x + centre.x) * scale_ + start_.x);
        const auto y = static_cast<double>((turtle_.at.y + centre.y) * scale_ + start_.y);
        // The slack covers the rounding of the turned summary and of the lines' ends, and of
        // where footprints ored in lie.
        const auto radius = static_cast<double>(summary.radius * scale_ * (1 + 0x1p-30L))
            + SampleBits::kSamples / 2.0 + (inside_ != nullptr ? 1 : 0x1p-8);
        return ink_->Covers(x, y, radius);
    }

    bool OrInside(unsigned char symbol, std::int32_t depth, const PathSummaries::Summary& summary)
    {
        const Coordinate pixels = summary.radius * scale_ / SampleBits::kSamples;
        if (pixels < FootprintMaker::kSmallestInside || pixels >= kStampPixels
            || (turtle_.ColourMode() && summary.lastCode >= 0) || !maker_->Dense(summary))
            return false;
        const Footprint* footprint = inside_->Inside(
            symbol, depth, summary, turtle_.heading, turtle_.Stack(), levels_ - 1);
        if (footprint == nullptr)
            return false;
        const auto x = std::llround(turtle_.at.x * scale_ + start_.x);
        const auto y = std::llround(turtle_.at.y * scale_ + start_.y);
        bits_->Or(footprint->bits, static_cast<int>(x) + footprint->left,
            static_cast<int>(y) + footprint->top, [](int, int) {});
        return true;
    }

    // A line, or a subtree drawn as one, whose lines lie `deeper` levels below the walk's on
    // average.
    void Draw(const Vector2& from, const Vector2& to, std::size_t deeper = 0)
    {
        draw_(static_cast<double>(from.x * scale_ + start_.x),
            static_cast<double>(from.y * scale_ + start_.y),
            static_cast<double>(to.x * scale_ + start_.x),
            static_cast<double>(to.y * scale_ + start_.y), turtle_.Nesting() + deeper);
    }

    PathTurtle turtle_;
    PathSummaries& summaries_;
    Coordinate detailScale_;
    Coordinate detailRadius_;
    Coordinate scale_;
    Vector2 start_;
    DrawLine draw_;
    const SampleBits* ink_ = nullptr;
    FootprintSource* inside_ = nullptr;
    SampleBits* bits_ = nullptr;
    const FootprintMaker* maker_ = nullptr;
    std::int32_t below_ = 0; // the depth of the footprint's own subtree
    int levels_ = 0;
};

// 64 samples of `row` of `bits` from `column` on (those outside the plane clear).
std::uint64_t SamplesFrom(const SampleBits& bits, int row, int column)
{
    const auto word = [&bits, row](int index) {
        return index >= 0 && index < bits.WordsPerRow() ? bits.Word(row, index) : 0;
    };
    const int index = column >= 0 ? column / 64 : -((63 - column) / 64);
    const int shift = column - 64 * index;
    const std::uint64_t low = word(index) >> shift;
    return shift == 0 ? low : low | word(index + 1) << (64 - shift);
}

} // namespace

Footprint FootprintMaker::Samples(unsigned char symbol, std::int32_t depth,
    const PathSummaries::Summary& summary, double heading, PathTurtle::SavedStack& saved,
    Vector2 offset, FootprintSource* inside, int levels) const
{
    constexpr Coordinate kSamples = SampleBits::kSamples;
    const Coordinate scale = scale_ * kSamples;
    const Vector2 centre = Rotate(summary.centre, DirectionOf(heading));
    // The disc and half a line's width around it, and a sample for the rounding.
    const Coordinate reach = summary.radius * scale + kSamples / 2 + 2;
    Footprint footprint;
    footprint.left = static_cast<int>(std::floor(centre.x * scale - reach));
    footprint.top = static_cast<int>(std::floor(centre.y * scale - reach));
    const int side = static_cast<int>(std::ceil(2 * reach)) + 1;
    footprint.bits = SampleBits(side, side);
    // Its pieces down to the view's own detail (a quarter of a pixel, kDetailPixels), so
    // that stamping the footprint where the subtree lies is within half a sample of the view
    // drawing it by lines. A subtree whose disc the samples drawn so far cover adds nothing
    // and is passed over.
    SampleBits& bits = footprint.bits;
    SubtreeLineWalk walk(
        summaries_, job_, heading, scale, kDetailPixels * kSamples, scale,
        { offset.x - static_cast<Coordinate>(footprint.left),
            offset.y - static_cast<Coordinate>(footprint.top) },
        [&bits](double x1, double y1, double x2, double y2, std::size_t) {
            bits.Line(x1, y1, x2, y2, [](int, int) {});
        },
        saved);
    walk.PassInked(&bits);
    if (inside != nullptr && levels > 0)
        walk.OrFootprints(inside, &bits, this, depth, levels);
    Explore(map_, walk, symbol, depth);
    // Stamped often: only the samples set.
    int left = 0;
    int top = 0;
    footprint.bits = footprint.bits.Trimmed(left, top);
    footprint.left += left;
    footprint.top += top;
    return footprint;
}

std::vector<LevelFootprint> FootprintMaker::LevelSamples(unsigned char symbol, std::int32_t depth,
    [[maybe_unused]] const PathSummaries::Summary& summary, double heading,
    PathTurtle::SavedStack& saved) const
{
    constexpr Coordinate kSamples = SampleBits::kSamples;
    const Coordinate scale = scale_ * kSamples;
    std::vector<LevelFootprint> parts;
    // The lines of the run at one level, relative to the subtree's start, and their box.
    std::vector<double> run;
    std::size_t runLevel = 0;
    double low[2] = { 0, 0 };
    double high[2] = { 0, 0 };
    const auto finish = [&] {
        if (run.empty())
            return;
        // Half a line's width around the lines, and a sample for the rounding.
        constexpr double kReach = SampleBits::kSamples / 2 + 2;
        const int left = static_cast<int>(std::floor(low[0] - kReach));
        const int top = static_cast<int>(std::floor(low[1] - kReach));
        const int right = static_cast<int>(std::ceil(high[0] + kReach));
        const int bottom = static_cast<int>(std::ceil(high[1] + kReach));
        SampleBits bits(right - left + 1, bottom - top + 1);
        for (std::size_t i = 0; i + 3 < run.size(); i += 4)
            bits.Line(run[i] - left, run[i + 1] - top, run[i + 2] - left, run[i + 3] - top,
                [](int, int) {});
        run.clear();
        LevelFootprint part;
        part.level = static_cast<std::int32_t>(runLevel);
        int trimmedLeft = 0;
        int trimmedTop = 0;
        part.footprint.bits = bits.Trimmed(trimmedLeft, trimmedTop);
        part.footprint.left = left + trimmedLeft;
        part.footprint.top = top + trimmedTop;
        if (part.footprint.bits.Columns() == 0)
            return;
        parts.push_back(std::move(part));
    };
    SubtreeLineWalk walk(
        summaries_, job_, heading, scale, 1.0L, scale, {},
        [&](double x1, double y1, double x2, double y2, std::size_t level) {
            if (level != runLevel)
                finish();
            runLevel = level;
            const double ends[4] = { x1, y1, x2, y2 };
            for (int i = 0; i < 4; ++i) {
                const int axis = i % 2;
                low[axis] = run.empty() && i < 2 ? ends[i] : std::min(low[axis], ends[i]);
                high[axis] = run.empty() && i < 2 ? ends[i] : std::max(high[axis], ends[i]);
            }
            run.insert(run.end(), ends, ends + 4);
        },
        saved);
    Explore(map_, walk, symbol, depth);
    finish();
    if (parts.empty())
        return parts;
    // Each sample is owned by the level of the last run that covers it, as the walk's later
    // lines cover its earlier ones. Stamped from the lowest level up, a level's plane holds
    // the samples its runs cover but for those a lower level owns: every sample ends in its
    // owner's colour, and a pixel is covered by each level as far as its runs cover it.
    int left = parts[0].footprint.left;
    int top = parts[0].footprint.top;
    int right = left;
    int bottom = top;
    std::int32_t deepest = 0;
    for (const LevelFootprint& part : parts) {
        left = std::min(left, part.footprint.left);
        top = std::min(top, part.footprint.top);
        right = std::max(right, part.footprint.left + part.footprint.bits.Columns());
        bottom = std::max(bottom, part.footprint.top + part.footprint.bits.Rows());
        deepest = std::max(deepest, part.level);
    }
    const int columns = right - left;
    const int rows = bottom - top;
    SampleBits claimed(columns, rows);
    std::vector<SampleBits> owned(static_cast<std::size_t>(deepest) + 1);
    std::vector<SampleBits> levels(owned.size());
    for (std::size_t i = parts.size(); i-- > 0;) {
        const Footprint& part = parts[i].footprint;
        const auto index = static_cast<std::size_t>(parts[i].level);
        if (levels[index].Columns() == 0) {
            levels[index] = SampleBits(columns, rows);
            owned[index] = SampleBits(columns, rows);
        }
        const int firstWord = (part.left - left) / 64;
        const int lastWord = (part.left + part.bits.Columns() - 1 - left) / 64;
        for (int row = 0; row < part.bits.Rows(); ++row) {
            const int y = part.top - top + row;
            for (int word = firstWord; word <= lastWord; ++word) {
                const std::uint64_t covered
                    = SamplesFrom(part.bits, row, 64 * word + left - part.left);
                if (covered == 0)
                    continue;
                levels[index].OrWord(y, word, covered);
                const std::uint64_t shown = covered & ~claimed.Word(y, word);
                claimed.OrWord(y, word, shown);
                owned[index].OrWord(y, word, shown);
            }
        }
    }
    SampleBits lower(columns, rows); // owned by the levels below
    for (std::size_t index = 0; index < levels.size(); ++index) {
        if (levels[index].Columns() == 0)
            continue;
        for (int y = 0; y < rows; ++y)
            for (int word = 0; word < lower.WordsPerRow(); ++word) {
                const std::uint64_t taken = levels[index].Take(y, word);
                levels[index].OrWord(y, word, taken & ~lower.Word(y, word));
                lower.OrWord(y, word, owned[index].Word(y, word));
            }
    }
    std::vector<LevelFootprint> apart;
    for (std::size_t index = 0; index < levels.size(); ++index) {
        if (levels[index].Columns() == 0)
            continue;
        LevelFootprint part;
        part.level = static_cast<std::int32_t>(index);
        int trimmedLeft = 0;
        int trimmedTop = 0;
        part.footprint.bits = levels[index].Trimmed(trimmedLeft, trimmedTop);
        part.footprint.left = left + trimmedLeft;
        part.footprint.top = top + trimmedTop;
        if (part.footprint.bits.Columns() != 0)
            apart.push_back(std::move(part));
    }
    return apart;
}

} // namespace ramivex

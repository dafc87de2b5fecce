#pragma once

// The ideal path's walk, shared by the view walk, the footprints and the whole-view box: the
// path turtle, the exploration of a subtree by its summaries, and the progress count.

#include "engine/branches.h"
#include "engine/explore/path_summaries.h"
#include "engine/explore_view.h"
#include "engine/internal/generation_map.h"
#include "engine/internal/saturating.h"
#include "engine/turtle.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ramivex {

// Counts the symbols done and reports when a multiple of kProgressInterval has been passed,
// at most once in kCountsPerReport counts.
class ProgressCount {
public:
    static constexpr std::uint64_t kProgressInterval = std::uint64_t { 1 } << 16;
    // Passed subtrees may each cross a multiple of kProgressInterval: at most one report in
    // this many counts, which still hears a cancel within microseconds.
    static constexpr unsigned kCountsPerReport = 256;

    explicit ProgressCount(const ProgressCallback& progress)
        : progress_(progress)
    {
    }

    // False when cancelled.
    bool Add(std::uint64_t count)
    {
        done_ = SaturatingAdd(done_, count);
        ++counts_;
        if (done_ < next_ || counts_ < kCountsPerReport)
            return true;
        counts_ = 0;
        next_ = SaturatingAdd(done_ - done_ % kProgressInterval, kProgressInterval);
        return !progress_ || progress_(done_);
    }

    // The end of a walk of `length` symbols: what a drawing's expansion leaves out after the
    // last line counts as done.
    bool Finish(std::uint64_t length) const
    {
        return !progress_ || progress_(std::max(done_, length));
    }

private:
    const ProgressCallback& progress_;
    std::uint64_t done_ = 0;
    std::uint64_t next_ = kProgressInterval;
    unsigned counts_ = kCountsPerReport; // since the last report
};

// The turtle of the ideal path: position, the designed heading, the colour code and the
// number of "!" in force (the line width), and the states that "[" saved.
class PathTurtle {
public:
    // What a "[" saves.
    struct Saved {
        Vector2 at;
        double heading;
        std::int32_t thinning;
        std::int8_t code;
    };

    static_assert(sizeof(Saved) <= 48, "the budget counts 48 bytes per open branch");

    using SavedStack = SavedStates<Saved>;

    // Saves its states into `shared` where given, above those held there (a walk of a subtree
    // inside another walk, which holds no more than the whole generation nests), and restores
    // none of those; into a stack of its own otherwise.
    explicit PathTurtle(const FractalJob& job, SavedStack* shared = nullptr)
        : heading(job.heading)
        , saved_(shared != nullptr ? *shared : own_)
        , base_(saved_.Depth())
        , angle_(job.angle)
        , shape_(job.shape.get())
        , colourMode_(job.drawColour == job.backColour)
        , firstColour_(colourMode_ ? kLime : job.drawColour)
        , roles_(job.roles)
    {
    }

    PathTurtle(const PathTurtle&) = delete;
    PathTurtle& operator=(const PathTurtle&) = delete;

    SavedStack& Stack() { return saved_; }

    // Forgets the saved states and exchanges their room with `room` (for a RoomLoan).
    void SwapRoom(BranchRoom& room) noexcept { saved_.SwapRoom(room); }

    Vector2 at;
    double heading;
    std::int8_t code = -1; // -1: the first colour
    // The "!" walked since the start and not taken back by a "]", up to kMostThinning: the
    // lines are the first line's width times the width factor to this power.
    std::int32_t thinning = 0;

    bool ColourMode() const { return colourMode_; }

    // How many "[" are open: the nesting level of the next line.
    std::size_t Nesting() const { return saved_.Depth() - base_; }

    Colour ColourOf(std::int8_t colourCode) const
    {
        return colourCode < 0 ? firstColour_ : ColourPalette[static_cast<std::size_t>(colourCode)];
    }

    // The direction of the current heading, cached per heading value.
    const Direction& Heading()
    {
        const auto bits = std::bit_cast<std::uint64_t>(heading);
        CachedDirection& cached = cache_[(bits * 0x9E3779B97F4A7C15ull) >> 56];
        if (!cached.valid || cached.bits != bits)
            cached = { true, bits, DirectionOf(heading) };
        return cached.direction;
    }

    // The step of `symbol`: of length 1, or as the job's shape says.
    void Step(char symbol)
    {
        const Direction& d = Heading();
        if (shape_ == nullptr) {
            at = { at.x + d.cos, at.y - d.sin };
            return;
        }
        const Coordinate length = shape_->step[static_cast<unsigned char>(symbol)];
        at = { at.x + d.cos * length, at.y - d.sin * length };
    }

    void Turn(char symbol, SymbolRole turn)
    {
        const double angle
            = shape_ == nullptr ? angle_ : shape_->angle[static_cast<unsigned char>(symbol)];
        heading = TurnedHeading(heading, angle, turn);
    }

    // Continues at the end of a subtree, as if it had been walked.
    void Pass(const PathSummaries::Summary& summary)
    {
        const Vector2 end = Rotate(summary.end, Heading());
        at = { at.x + end.x, at.y + end.y };
        if (summary.turn != 0) {
            Coordinate turned = heading + summary.turn;
            if (turned > 360)
                turned -= 360;
            heading = static_cast<double>(turned);
        }
        if (summary.lastCode >= 0)
            code = summary.lastCode;
        thinning = AddThinning(thinning, summary.thinning);
    }

    // Walks the symbols, calling line(from, to) for every Step.
    template <class LineFunction>
    void Walk(const char* symbols, std::size_t count, LineFunction&& line)
    {
        for (std::size_t i = 0; i < count; ++i) {
            const char symbol = symbols[i];
            const SymbolRole role = roles_.Of(symbol);
            switch (role) {
            case SymbolRole::Step: {
                const Vector2 from = at;
                Step(symbol);
                line(from, at);
                break;
            }
            case SymbolRole::Move:
                Step(symbol);
                break;
            case SymbolRole::TurnLeft:
            case SymbolRole::TurnRight:
            case SymbolRole::TurnAround:
                Turn(symbol, role);
                break;
            case SymbolRole::Push:
                saved_.Push({ at, heading, thinning, code });
                break;
            case SymbolRole::Pop:
                Restore();
                break;
            case SymbolRole::SetColour:
                if (colourMode_)
                    code = SymbolRoles::ColourCode(symbol);
                break;
            case SymbolRole::ScaleWidth:
                thinning = AddThinning(thinning, 1);
                break;
            case SymbolRole::Placeholder:
                break;
            }
        }
    }

private:
    struct CachedDirection {
        bool valid = false;
        std::uint64_t bits = 0;
        Direction direction;
    };

    // As the designed turtle: a "]" without a "[" brings nothing back.
    void Restore()
    {
        if (saved_.Depth() == base_)
            return;
        const Saved* const saved = saved_.Pop();
        at = saved->at;
        heading = saved->heading;
        thinning = saved->thinning;
        code = saved->code;
    }

    SavedStack own_;
    SavedStack& saved_;
    std::size_t base_;

    double angle_;
    const PathShape* shape_;
    bool colourMode_;
    Colour firstColour_;
    SymbolRoles roles_;
    std::array<CachedDirection, 256> cache_ {};
};

// The expansion leaves subtrees up to this depth to Explore, which descends into them by
// recursion; deeper ones it descends into itself, with cursors of its own.
inline constexpr std::int32_t kDeepestExplored = 512;

// The radius in pixels below which a subtree is drawn as one line from its first line to its
// last, for a detail of `detail` pixels: a quarter of it where the subtree holds moves (gaps
// between lines show down to a fraction of a pixel), and half of that where the line is
// shorter than the subtree's radius: a subtree that goes out and back or curls up inks more
// than that line does.
inline Coordinate LineDetail(const PathSummaries::Summary& summary, Coordinate detail)
{
    const Coordinate across = summary.hasMove ? detail / 4 : detail;
    const Coordinate dx = summary.lastLine.x - summary.firstLine.x;
    const Coordinate dy = summary.lastLine.y - summary.firstLine.y;
    return dx * dx + dy * dy < summary.radius * summary.radius ? across / 2 : across;
}

// Whether the subtree's lines make one straight line, each step on from the last (no moves,
// no branches, every step the same way): then that line from its first line to its last
// draws what they do, at any size. In a path whose steps are at most `longest` long (1 but
// in a growing animation's frame), only one whose steps are all that long counts.
inline bool Straight(const PathSummaries::Summary& summary, Coordinate longest = 1)
{
    if (!summary.hasLine || summary.hasMove || summary.hasBranch || summary.lines >= kMostLines)
        return false;
    // Steps are one long: the line is as long as they are only where none turns aside (the
    // slack stays far below a pixel at any length a view stamps).
    const Coordinate dx = summary.lastLine.x - summary.firstLine.x;
    const Coordinate dy = summary.lastLine.y - summary.firstLine.y;
    const Coordinate steps = static_cast<Coordinate>(summary.lines) * longest;
    return dx * dx + dy * dy >= steps * steps * (1 - 0x1p-40L);
}

// Explores generation `depth` of `symbol` as `walk` decides: walk.Decide(symbol, depth) ->
// Enter either passes the subtree (or stops), or asks to descend, which this does, by
// recursion as deep as the walk descends. Kept strings are descended like the rest: the
// expansion would produce them whole.
template <class Walk>
GenerationMap::Enter Explore(
    const GenerationMap& map, Walk& walk, unsigned char symbol, std::int32_t depth)
{
    const GenerationMap::Enter decision = walk.Decide(symbol, depth);
    if (decision != GenerationMap::Enter::Yes)
        return decision;
    for (const char child : map.Expansion(symbol)) {
        const GenerationMap::Resolution resolution
            = map.Resolve(static_cast<unsigned char>(child), depth - 1);
        switch (resolution.action) {
        case GenerationMap::Action::Vanish:
            break;
        case GenerationMap::Action::Emit:
            if (!walk.Symbols(&detail::kSymbolBytes[resolution.symbol], 1))
                return GenerationMap::Enter::Stop;
            break;
        case GenerationMap::Action::Piece:
        case GenerationMap::Action::Descend:
            if (Explore(map, walk, resolution.symbol, resolution.depth)
                == GenerationMap::Enter::Stop)
                return GenerationMap::Enter::Stop;
            break;
        }
    }
    return GenerationMap::Enter::Passed;
}

// Whether every subtree of the axiom keeps its points within the range of Coordinate, as
// far as their summaries tell: a path beyond it has no place in a view, and is not walked.
inline bool PathInRange(const GenerationMap& map, PathSummaries& summaries, const FractalJob& job)
{
    for (const char root : job.axiom) {
        const GenerationMap::Resolution resolution
            = map.Resolve(static_cast<unsigned char>(root), std::max(job.iterations, 0));
        if (resolution.action == GenerationMap::Action::Piece
            || resolution.action == GenerationMap::Action::Descend)
            if (!summaries.InRange(resolution.symbol, resolution.depth))
                return false;
    }
    return true;
}

// Produces the final generation through `walk`; false when cancelled.
template <class Walk>
bool ExploreGeneration(const GenerationMap& map, std::int32_t iterations, Walk& walk)
{
    return map.Expand(
        iterations,
        [&walk](const char* symbols, std::size_t count) { return walk.Symbols(symbols, count); },
        [&map, &walk](unsigned char symbol, std::int32_t depth) {
            return depth > kDeepestExplored ? walk.Decide(symbol, depth)
                                            : Explore(map, walk, symbol, depth);
        });
}

} // namespace ramivex

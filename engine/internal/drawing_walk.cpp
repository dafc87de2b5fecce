#include "engine/internal/drawing_walk.h"

#include "engine/branches.h"
#include "engine/internal/generation_map.h"
#include "engine/internal/saturating.h"
#include "engine/internal/subtree_summaries.h"
#include "engine/turtle.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace ramivex {

namespace {

// A report every 64 K symbols: a walk of turns to headings not yet cached takes some 100 ns a
// symbol, so a stop is heard within a few milliseconds; the report itself costs little.
constexpr std::uint64_t kProgressInterval = std::uint64_t { 1 } << 16;

// Walks the pieces of a generation and reports progress at every multiple of
// kProgressInterval symbols; a piece that crosses one is walked in two parts.
class WalkingSink {
public:
    WalkingSink(Turtle& turtle, const ProgressCallback& progress)
        : turtle_(turtle)
        , progress_(progress)
    {
    }

    bool operator()(const char* symbols, std::size_t count)
    {
        if (count < untilReport_) [[likely]] {
            turtle_.Walk(symbols, count);
            untilReport_ -= count;
            done_ += count;
            return true;
        }
        while (count >= untilReport_) {
            const auto part = static_cast<std::size_t>(untilReport_);
            turtle_.Walk(symbols, part);
            symbols += part;
            count -= part;
            done_ += part;
            untilReport_ = kProgressInterval;
            if (progress_ && !progress_(done_))
                return false;
        }
        turtle_.Walk(symbols, count);
        untilReport_ -= count;
        done_ += count;
        return true;
    }

    // Counts `count` symbols as done without walking them; reports progress once when the
    // count passes one or more multiples of kProgressInterval. False when cancelled.
    bool Pass(std::uint64_t count)
    {
        passed_ = SaturatingAdd(passed_, count);
        const std::uint64_t before = done_;
        done_ = SaturatingAdd(done_, count);
        if (done_ - before < untilReport_) {
            untilReport_ -= done_ - before;
            return true;
        }
        untilReport_ = kProgressInterval - done_ % kProgressInterval;
        return !progress_ || progress_(done_);
    }

    std::uint64_t Done() const { return done_; }

    // Reports the symbols done so far again: false when cancelled. For work between symbols.
    bool Ask() const { return !progress_ || progress_(done_); }

    std::uint64_t Passed() const { return passed_; }

private:
    Turtle& turtle_;
    const ProgressCallback& progress_;
    std::uint64_t untilReport_ = kProgressInterval;
    std::uint64_t done_ = 0;
    std::uint64_t passed_ = 0;
};

// Subtrees that only turn: symbols none of whose generations holds a step, a bracket or (in
// colour mode) a colour code. Generation d of such a symbol takes the turtle's heading slot
// through a fixed map of slots, the one its turns make: over the slots that turns reach from
// the heading, a finite set, each generation's maps are composed from the last one's (a run
// of one child repeated k times by k-th powers, by squaring), until the maps of every such
// symbol together repeat those of an earlier generation; from there they go round. So a
// subtree of any depth is passed with the slot the walk would end at.
class TurnsOnly {
public:
    // `children[s]`: the symbols of the expansion of s, each with how often it occurs.
    TurnsOnly(const GenerationMap& map, Turtle::PassingView passing,
        const std::array<std::vector<std::pair<unsigned char, std::uint64_t>>, 256>& children)
        : passing_(passing)
    {
        const SymbolRoles& roles = passing.Roles();
        std::array<bool, 256> turnsOnly {};
        for (const unsigned char reachable : map.Reachable())
            turnsOnly[reachable] = MayHold(roles[reachable], passing.ColourMode());
        for (bool changed = true; changed;) {
            changed = false;
            for (const unsigned char reachable : map.Reachable())
                for (const auto& [child, times] : children[reachable])
                    if (turnsOnly[reachable] && !turnsOnly[child]) {
                        turnsOnly[reachable] = false;
                        changed = true;
                    }
        }
        for (const unsigned char reachable : map.Reachable())
            if (turnsOnly[reachable]) {
                index_[reachable] = static_cast<std::int32_t>(symbols_.size());
                symbols_.push_back(reachable);
            }
        std::size_t runs = 0;
        for (const unsigned char symbol : symbols_) {
            std::vector<Run>& symbolRuns = runs_.emplace_back();
            const std::string_view expansion = map.Expansion(symbol);
            for (std::size_t at = 0; at < expansion.size() && runs <= kMostRuns; ++runs) {
                std::size_t end = at + 1;
                while (end < expansion.size() && expansion[end] == expansion[at])
                    ++end;
                symbolRuns.push_back(
                    { index_[static_cast<unsigned char>(expansion[at])], end - at });
                at = end;
            }
        }
        if (runs > kMostRuns)
            symbols_.clear();
    }

    bool Holds(unsigned char symbol) const { return !symbols_.empty() && index_[symbol] >= 0; }

    // Whether a subtree that only turns may hold a symbol of `role`.
    static bool MayHold(SymbolRole role, bool colourMode)
    {
        switch (role) {
        case SymbolRole::Placeholder:
        case SymbolRole::ScaleWidth:
        case SymbolRole::TurnLeft:
        case SymbolRole::TurnRight:
        case SymbolRole::TurnAround:
            return true;
        case SymbolRole::SetColour:
            return !colourMode;
        case SymbolRole::Step:
        case SymbolRole::Move:
        case SymbolRole::Push:
        case SymbolRole::Pop:
            return false;
        }
        return false;
    }

    // The heading slot after generation `depth` of `symbol` (Holds), walked from the slot
    // `from`; Turtle::PassingView::kNoSlot where that was not worked out within bounds.
    std::int32_t SlotAfter(unsigned char symbol, std::int32_t depth, std::int32_t from)
    {
        if (!Reach(from))
            return Turtle::PassingView::kNoSlot;
        const Maps* maps = Generation(depth);
        if (maps == nullptr)
            return Turtle::PassingView::kNoSlot;
        const std::size_t count = slots_.size();
        return slots_[static_cast<std::size_t>(
            (*maps)[static_cast<std::size_t>(index_[symbol]) * count + position_.at(from)])];
    }

private:
    // Beyond these the maps are not worth their work or memory.
    static constexpr std::size_t kMostRuns = std::size_t { 1 } << 12;
    static constexpr std::size_t kMostEntries = std::size_t { 1 } << 20;

    struct Run {
        std::int32_t child; // an index into symbols_
        std::uint64_t times;
    };

    // For each symbol of symbols_ in turn, the position in slots_ its generation leads each
    // position of slots_ to.
    using Maps = std::vector<std::int32_t>;

    // Makes slots_ every slot that turns reach from `from` and starts the generations anew;
    // false where they do not all fit into the turtle's cache.
    bool Reach(std::int32_t from)
    {
        if (position_.contains(from))
            return true;
        if (from == Turtle::PassingView::kNoSlot || symbols_.empty() || unreached_.contains(from))
            return false;
        // Each slot from which turns lead too far is tried once.
        unreached_.insert(from);
        std::vector<std::int32_t> slots { from };
        std::unordered_map<std::int32_t, std::size_t> position { { from, 0 } };
        // The slots after a right turn, a left turn and turning around.
        constexpr SymbolRole kTurns[]
            = { SymbolRole::TurnRight, SymbolRole::TurnLeft, SymbolRole::TurnAround };
        std::vector<std::int32_t> turned[3];
        // Turning around only where the job has a symbol that does, so that the slots of every
        // other job stay those its two turns reach.
        const std::size_t sides = passing_.Roles().Count(SymbolRole::TurnAround) > 0 ? 3 : 2;
        for (std::size_t at = 0; at < slots.size(); ++at)
            for (std::size_t side = 0; side < sides; ++side) {
                const std::int32_t next = passing_.SlotAfter(slots[at], kTurns[side]);
                if (next == Turtle::PassingView::kNoSlot
                    || slots.size() * symbols_.size() > kMostEntries)
                    return false;
                const auto [found, added] = position.emplace(next, slots.size());
                if (added)
                    slots.push_back(next);
                turned[side].push_back(static_cast<std::int32_t>(found->second));
            }
        unreached_.erase(from);
        slots_ = std::move(slots);
        position_ = std::move(position);
        generations_.clear();
        seen_.clear();
        cycleFrom_ = -1;
        Maps first(symbols_.size() * slots_.size());
        for (std::size_t symbol = 0; symbol < symbols_.size(); ++symbol)
            for (std::size_t at = 0; at < slots_.size(); ++at)
                first[symbol * slots_.size() + at] = Turned(symbols_[symbol], turned, at);
        Keep(std::move(first));
        return true;
    }

    // Where the symbol takes the slot at `at`: turns[0] for a right turn, turns[1] for a
    // left one, turns[2] for turning around; anything else stays.
    std::int32_t Turned(
        unsigned char symbol, const std::vector<std::int32_t> (&turns)[3], std::size_t at) const
    {
        switch (passing_.Roles()[symbol]) {
        case SymbolRole::TurnRight:
            return turns[0][at];
        case SymbolRole::TurnLeft:
            return turns[1][at];
        case SymbolRole::TurnAround:
            return turns[2][at];
        case SymbolRole::Placeholder:
        case SymbolRole::ScaleWidth:
        case SymbolRole::SetColour:
        case SymbolRole::Step:
        case SymbolRole::Move:
        case SymbolRole::Push:
        case SymbolRole::Pop:
            break;
        }
        return static_cast<std::int32_t>(at);
    }

    void Keep(Maps maps)
    {
        std::size_t hash = maps.size();
        for (const std::int32_t entry : maps)
            hash = hash * 1000003u ^ static_cast<std::size_t>(entry);
        const auto range = seen_.equal_range(hash);
        for (auto it = range.first; it != range.second; ++it)
            if (generations_[it->second] == maps) {
                cycleFrom_ = static_cast<std::int64_t>(it->second);
                return;
            }
        seen_.emplace(hash, generations_.size());
        generations_.push_back(std::move(maps));
    }

    // The maps of generation `depth`, or null beyond the bounds.
    const Maps* Generation(std::int32_t depth)
    {
        auto wanted = static_cast<std::uint64_t>(depth);
        while (cycleFrom_ < 0 && generations_.size() <= wanted) {
            if ((generations_.size() + 1) * generations_.back().size() > kMostEntries)
                return nullptr;
            Keep(Next(generations_.back()));
        }
        if (cycleFrom_ >= 0 && wanted >= generations_.size()) {
            const auto start = static_cast<std::uint64_t>(cycleFrom_);
            wanted = start + (wanted - start) % (generations_.size() - start);
        }
        return &generations_[static_cast<std::size_t>(wanted)];
    }

    Maps Next(const Maps& last) const
    {
        const std::size_t count = slots_.size();
        Maps next(last.size());
        std::vector<std::int32_t> whole(count);
        std::vector<std::int32_t> power(count);
        std::vector<std::int32_t> square(count);
        for (std::size_t symbol = 0; symbol < symbols_.size(); ++symbol) {
            for (std::size_t at = 0; at < count; ++at)
                whole[at] = static_cast<std::int32_t>(at);
            for (const Run& run : runs_[symbol]) {
                // power = the child's map to the run's length, applied after the whole so far.
                const auto child = last.begin()
                    + static_cast<std::ptrdiff_t>(run.child) * static_cast<std::ptrdiff_t>(count);
                std::copy(child, child + static_cast<std::ptrdiff_t>(count), square.begin());
                for (std::size_t at = 0; at < count; ++at)
                    power[at] = static_cast<std::int32_t>(at);
                for (std::uint64_t left = run.times; left != 0; left >>= 1) {
                    if (left & 1u)
                        for (std::int32_t& entry : power)
                            entry = square[static_cast<std::size_t>(entry)];
                    if (left > 1)
                        for (std::int32_t& entry : square)
                            entry = square[static_cast<std::size_t>(entry)];
                }
                for (std::int32_t& entry : whole)
                    entry = power[static_cast<std::size_t>(entry)];
            }
            std::copy(whole.begin(), whole.end(),
                next.begin() + static_cast<std::ptrdiff_t>(symbol * count));
        }
        return next;
    }

    Turtle::PassingView passing_;
    std::vector<unsigned char> symbols_;
    std::array<std::int32_t, 256> index_ = [] {
        std::array<std::int32_t, 256> none {};
        none.fill(-1);
        return none;
    }();
    std::vector<std::vector<Run>> runs_;
    std::vector<std::int32_t> slots_;
    std::unordered_map<std::int32_t, std::size_t> position_;
    std::unordered_set<std::int32_t> unreached_;
    std::vector<Maps> generations_;
    std::unordered_multimap<std::size_t, std::size_t> seen_;
    std::int64_t cycleFrom_ = -1;
};

// The states subtrees were entered from, for a drawing folded onto itself: a subtree entered
// again from the same (symbol, depth, heading slot, colour, position) walks exactly the same
// lines again. Held in a table of fixed size, a later state in the place of an earlier one
// that hashes alike: a state forgotten is only walked again.
class EnteredStates {
public:
    struct State {
        std::uint64_t subtree; // symbol, depth, slot and colour code
        Point at;
        friend bool operator==(const State&, const State&) = default;
    };

    // True when `state` was entered before (and is kept); otherwise keeps it.
    bool Seen(const State& state)
    {
        if (table_.empty())
            table_.resize(kSize, State { kEmpty, {} });
        std::uint64_t hash = state.subtree * 0x9E3779B97F4A7C15u;
        hash = (hash ^ static_cast<std::uint64_t>(state.at.x)) * 0xC2B2AE3D27D4EB4Fu;
        hash = (hash ^ static_cast<std::uint64_t>(state.at.y)) * 0x165667B19E3779F9u;
        State& kept = table_[(hash >> 32) & (kSize - 1)];
        if (kept == state)
            return true;
        kept = state;
        return false;
    }

private:
    // 2^16 states of 24 bytes: 1.5 MB, made when the first state comes.
    static constexpr std::size_t kSize = std::size_t { 1 } << 16;
    // No subtree has this key: its depth field is beyond every depth asked about.
    static constexpr std::uint64_t kEmpty = UINT64_MAX;

    std::vector<State> table_;
};

// Decides, before the descent produces a subtree, whether to walk it or pass over it: a
// subtree is passed when its summary is known and its box, placed where the turtle stands,
// lies within the reach of exact steps and misses every pixel of the surface, the frame
// included. A line sets only pixels within the box of its two end points, so such a subtree
// sets none; none of its points is beyond 2^40, so none of its steps stops the walk either.
// Once the walk has stopped, every later subtree is passed.
class Passer {
public:
    // `folding`: the surface and the colours are such that a subtree entered again from the
    // same state may be passed (Bitmap in one colour).
    Passer(const GenerationMap& map, Turtle& turtle, WalkingSink& sink, int width, int height,
        std::uint64_t worthPassing, bool folding)
        : map_(map)
        , turtle_(turtle)
        , passing_(turtle.Passing())
        , sink_(sink)
        , stop_([&sink] { return sink.Ask(); })
        , summaries_(map, turtle, SubtreeSummaries::kMemoryBudget, &stop_)
        , width_(width)
        , height_(height)
        , worthPassing_(worthPassing)
        , folding_(folding)
    {
        counts_.emplace_back().fill(1);
        for (const unsigned char reachable : map_.Reachable()) {
            std::array<std::uint64_t, 256> occurrences {};
            for (const char child : map_.Expansion(reachable))
                ++occurrences[static_cast<unsigned char>(child)];
            for (std::size_t child = 0; child < occurrences.size(); ++child)
                if (occurrences[child] != 0)
                    children_[reachable].push_back(
                        { static_cast<unsigned char>(child), occurrences[child] });
        }
        turnsOnly_.emplace(map_, passing_, children_);
        // Below this depth no subtree is long enough to be worth asking about; most calls
        // come from there, so they return after one comparison.
        while (shallowestWorth_ <= SubtreeSummaries::kDeepest
            && LongestAt(shallowestWorth_) < worthPassing_)
            ++shallowestWorth_;
    }

    GenerationMap::Enter operator()(unsigned char symbol, std::int32_t depth)
    {
        using Enter = GenerationMap::Enter;
        if (depth > SubtreeSummaries::kDeepest)
            return Deep(symbol, depth);
        if (depth < shallowestWorth_)
            return turtle_.Stopped() ? Pass(Count(symbol, depth)) : Enter::Yes;
        const std::uint64_t count = Count(symbol, depth);
        if (turtle_.Stopped())
            return Pass(count);
        const Point at = turtle_.Position();
        constexpr std::int64_t kReach = Turtle::PassingView::kExactReach;
        if (count < worthPassing_ || at.x < -kReach || at.x > kReach || at.y < -kReach
            || at.y > kReach)
            return Enter::Yes;
        // Working out summaries may cost a small part of the walk, the subtree asked about
        // counted in (walked when it cannot be passed), besides a fixed amount.
        const std::uint64_t walked = sink_.Done() - sink_.Passed();
        const std::uint64_t limit = kFixedWork + SaturatingAdd(walked, count) / kWorkShare;
        const std::uint64_t spent = summaries_.Work();
        if (spent >= limit)
            return Enter::Yes;
        SubtreeSummaries::Summary summary {};
        const SubtreeSummaries::Answer answer = summaries_.Find(
            symbol, depth, passing_.HeadingSlot(), passing_.ColourCode(), limit - spent, summary);
        if (answer == SubtreeSummaries::Answer::Stopped)
            return Enter::Stop;
        if (answer != SubtreeSummaries::Answer::Known)
            return Enter::Yes;
        const Point low { at.x + summary.low.x, at.y + summary.low.y };
        const Point high { at.x + summary.high.x, at.y + summary.high.y };
        if (low.x < -kReach || low.y < -kReach || high.x > kReach || high.y > kReach)
            return Enter::Yes;
        // A subtree without an "F" sets no pixel wherever it goes, nor does one that draws
        // again what it drew before.
        if (summary.draws && low.x < width_ && high.x >= 0 && low.y < height_ && high.y >= 0) {
            if (!folding_)
                return Enter::Yes;
            const std::uint64_t subtree = std::uint64_t { symbol }
                | static_cast<std::uint64_t>(depth) << 8
                | static_cast<std::uint64_t>(passing_.HeadingSlot()) << 24
                | static_cast<std::uint64_t>(passing_.ColourCode()) << 48;
            if (!entered_.Seen({ subtree, at }))
                return Enter::Yes;
        }
        passing_.Jump(
            { at.x + summary.move.x, at.y + summary.move.y }, summary.endSlot, summary.endColour);
        ++subtreesPassed_;
        return Pass(count);
    }

    void Report(WalkStatistics& statistics) const
    {
        statistics.subtreesPassed = subtreesPassed_;
        statistics.summaryWork = summaries_.Work();
        statistics.summaryPeakBytes = summaries_.PeakBytes();
        statistics.summaryEvictions = summaries_.Evictions();
    }

private:
    // Deeper than summaries go, only subtrees that only turn are passed.
    GenerationMap::Enter Deep(unsigned char symbol, std::int32_t depth)
    {
        if (turtle_.Stopped() || !turnsOnly_->Holds(symbol))
            return GenerationMap::Enter::Yes;
        const std::optional<std::uint64_t> count = DeepCount(symbol, depth);
        if (!count)
            return GenerationMap::Enter::Yes;
        const std::int32_t slot = turnsOnly_->SlotAfter(symbol, depth, passing_.HeadingSlot());
        if (slot == Turtle::PassingView::kNoSlot)
            return GenerationMap::Enter::Yes;
        passing_.Jump(turtle_.Position(), slot, passing_.ColourCode());
        ++subtreesPassed_;
        return Pass(*count);
    }

    // The length of generation `depth` of `symbol` where the lengths of every symbol's
    // generations have stopped changing (all saturated or settled) within kCountedDepths.
    std::optional<std::uint64_t> DeepCount(unsigned char symbol, std::int32_t depth)
    {
        while (!settledFrom_ && counts_.size() <= kCountedDepths) {
            const auto last = static_cast<std::int32_t>(counts_.size()) - 1;
            Count(symbol, last + 1);
            if (counts_.back() == counts_[counts_.size() - 2])
                settledFrom_ = last;
        }
        if (!settledFrom_)
            return std::nullopt;
        return Count(symbol, std::min(depth, *settledFrom_));
    }

    static constexpr std::size_t kCountedDepths = 1024;

    // One unit of summary work, a symbol of an expansion composed, costs about as much as
    // walking a few symbols: this keeps the work below a few percent of the walk.
    static constexpr std::uint64_t kWorkShare = 256;
    static constexpr std::uint64_t kFixedWork = std::uint64_t { 1 } << 16;

    // The length of generation `depth` of `symbol`; the table grows as deeper subtrees come.
    std::uint64_t Count(unsigned char symbol, std::int32_t depth)
    {
        while (counts_.size() <= static_cast<std::size_t>(depth)) {
            const std::array<std::uint64_t, 256>& last = counts_.back();
            std::array<std::uint64_t, 256> next {};
            for (const unsigned char reachable : map_.Reachable())
                for (const auto& [child, times] : children_[reachable])
                    next[reachable]
                        = SaturatingAdd(next[reachable], SaturatingMultiply(last[child], times));
            counts_.push_back(next);
        }
        return counts_[static_cast<std::size_t>(depth)][symbol];
    }

    // The longest generation `depth` of any symbol the walk can meet.
    std::uint64_t LongestAt(std::int32_t depth)
    {
        std::uint64_t longest = 0;
        for (const unsigned char reachable : map_.Reachable())
            longest = std::max(longest, Count(reachable, depth));
        return longest;
    }

    GenerationMap::Enter Pass(std::uint64_t count)
    {
        return sink_.Pass(count) ? GenerationMap::Enter::Passed : GenerationMap::Enter::Stop;
    }

    const GenerationMap& map_;
    Turtle& turtle_;
    Turtle::PassingView passing_;
    WalkingSink& sink_;
    // Ticked by the summaries and the map of turns as they are worked out.
    StopCheck stop_;
    SubtreeSummaries summaries_;
    std::int64_t width_;
    std::int64_t height_;
    std::uint64_t worthPassing_;
    bool folding_;
    EnteredStates entered_;
    std::vector<std::array<std::uint64_t, 256>> counts_;
    // The symbols of each reachable symbol's expansion, each with how often it occurs there.
    std::array<std::vector<std::pair<unsigned char, std::uint64_t>>, 256> children_;
    std::optional<std::int32_t> settledFrom_;
    std::optional<TurnsOnly> turnsOnly_;
    std::int32_t shallowestWorth_ = 0;
    std::uint64_t subtreesPassed_ = 0;
};

// Smaller subtrees are walked: asking costs more than they save.
constexpr std::uint64_t kWorthPassing = 1024;

} // namespace

void DrawFractal(DrawingSurface& surface, std::int32_t x0, std::int32_t y0,
    std::int32_t displacement, std::int32_t iterations, const std::string& axiom,
    const TRules& rules, double angle, Colour drawColour, Colour backColour)
{
    const FractalJob job { x0, y0, displacement, iterations, axiom, rules, angle, drawColour,
        backColour, 0.0 };
    DrawFractal(surface, job, ProgressCallback {});
}

DrawOutcome DrawFractal(
    DrawingSurface& surface, const FractalJob& job, const ProgressCallback& progress)
{
    return DrawFractal(surface, job, progress, WalkMode::PassOutside);
}

DrawOutcome DrawFractal(DrawingSurface& surface, const FractalJob& job, const Rewriting& rewriting,
    const ProgressCallback& progress)
{
    return DrawFractal(surface, job, rewriting, progress, WalkMode::PassOutside);
}

DrawOutcome DrawFractal(DrawingSurface& surface, const FractalJob& job,
    const ProgressCallback& progress, WalkMode mode, WalkStatistics* statistics)
{
    // The plain walk walks every symbol, also those after the last line.
    const Rewriting rewriting(
        job, mode == WalkMode::Plain ? Rewriting::Use::DrawAndExpand : Rewriting::Use::Draw);
    return DrawFractal(surface, job, rewriting, progress, mode, statistics);
}

DrawOutcome DrawFractal(DrawingSurface& surface, const FractalJob& job, const Rewriting& rewriting,
    const ProgressCallback& progress, WalkMode mode, WalkStatistics* statistics)
{
    // Every generation would be drawn on a freshly cleared surface, so only the last one
    // shows: it alone is drawn.
    ClearDrawing(surface, job.backColour);
    if (!rewriting.Fits())
        return DrawOutcome::Finished;
    const GenerationMap& map = rewriting.Map();
    Turtle turtle(surface,
        { { job.x0, job.y0 }, job.displacement, job.angle, job.drawColour, job.backColour,
            job.heading, job.roles });
    const RoomLoan loan(turtle, rewriting.Branches());
    WalkingSink sink(turtle, progress);
    bool complete = false;
    if (mode != WalkMode::Plain && surface.ShowsOnlyItsArea()) {
        // A subtree entered again from where it was entered before draws its lines again:
        // they change nothing where lines set their pixels and all are of one colour, as
        // without colour mode or without colour codes.
        bool oneColour = job.drawColour != job.backColour;
        if (!oneColour) {
            oneColour = true;
            for (const unsigned char reachable : map.Reachable())
                oneColour = oneColour && job.roles[reachable] != SymbolRole::SetColour;
        }
        Passer passer(map, turtle, sink, surface.Width(), surface.Height(),
            mode == WalkMode::PassOutside ? kWorthPassing : 1,
            oneColour && surface.RedrawingChangesNothing());
        complete = map.Expand(job.iterations, sink, passer);
        if (statistics)
            passer.Report(*statistics);
    } else {
        complete = map.Expand(job.iterations, sink);
    }
    // What comes after the last line draws nothing and was left out.
    if (complete && map.LeftOut() && sink.Done() < rewriting.Length())
        complete = sink.Pass(rewriting.Length() - sink.Done());
    if (statistics) {
        statistics->symbolsPassed = sink.Passed();
        statistics->symbolsWalked = sink.Done() - sink.Passed();
    }
    if (!complete)
        return DrawOutcome::Cancelled;
    if (progress)
        progress(sink.Done());
    return DrawOutcome::Finished;
}

} // namespace ramivex

// The whole-view box, from boxes per subtree and heading or from walks by the summaries,
// and the views made from it.

#include "engine/explore/path_walk.h"
#include "engine/explore_view.h"
#include "engine/internal/first_seen.h"
#include "engine/internal/stop_check.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace ramivex {

namespace {

// The box of the drawn lines, from a box of points known to be on lines: a subtree is
// looked into only while its disc may reach beyond that box by more than the tolerance.
// With `coarse` above 0, a subtree whose disc has a smaller radius adds the start of its
// first line instead: a quick first box, well inside the true one.
class BoxWalk {
public:
    BoxWalk(PathSummaries& summaries, const FractalJob& job, const PathBox& known,
        Coordinate coarse, bool exact, const ProgressCallback& progress, BranchRoom& room)
        : box(known)
        , turtle_(job)
        , loan_(turtle_, room)
        , summaries_(summaries)
        , coarse_(coarse)
        , exact_(exact)
        , progress_(progress)
    {
    }

    bool Symbols(const char* symbols, std::size_t count)
    {
        turtle_.Walk(symbols, count, [this](const Vector2& from, const Vector2& to) {
            Include(from);
            Include(to);
        });
        return progress_.Add(count);
    }

    GenerationMap::Enter Decide(unsigned char symbol, std::int32_t depth)
    {
        const PathSummaries::Summary* summary = summaries_.Find(symbol, depth);
        if (summary == nullptr || !summary->balanced)
            return GenerationMap::Enter::Yes;
        if (summary->hasLine && summary->radius < coarse_) {
            const Vector2 first = Rotate(summary->firstLine, turtle_.Heading());
            Include({ turtle_.at.x + first.x, turtle_.at.y + first.y });
        } else if (summary->hasLine) {
            if (box.empty)
                return GenerationMap::Enter::Yes;
            const Vector2 offset = Rotate(summary->centre, turtle_.Heading());
            const Coordinate x = turtle_.at.x + offset.x;
            const Coordinate y = turtle_.at.y + offset.y;
            const Coordinate size = std::max(box.high.x - box.low.x, box.high.y - box.low.y);
            // The slack covers the rounding of turned summaries.
            const Coordinate reach = summary->radius * (1 + 0x1p-30L);
            const Coordinate tolerance = exact_ ? 0 : size * 0x1p-24L;
            if (x - reach < box.low.x - tolerance || x + reach > box.high.x + tolerance
                || y - reach < box.low.y - tolerance || y + reach > box.high.y + tolerance)
                return GenerationMap::Enter::Yes;
        }
        turtle_.Pass(*summary);
        return progress_.Add(summary->symbols) ? GenerationMap::Enter::Passed
                                               : GenerationMap::Enter::Stop;
    }

    bool Finish(std::uint64_t length) const { return progress_.Finish(length); }

    PathBox box;

private:
    void Include(const Vector2& point)
    {
        if (box.empty) {
            box = { false, point, point };
            return;
        }
        box.low = { std::min(box.low.x, point.x), std::min(box.low.y, point.y) };
        box.high = { std::max(box.high.x, point.x), std::max(box.high.y, point.y) };
    }

    PathTurtle turtle_;
    RoomLoan<PathTurtle> loan_;
    PathSummaries& summaries_;
    Coordinate coarse_;
    bool exact_;
    ProgressCount progress_;
};

// The exact box of the drawn lines where the walk meets few distinct headings: boxes of
// subtrees per (symbol, depth, heading value), composed with the designed turn arithmetic,
// so every heading is the designed one. Gives up past kMostBoxes of them, where the headings
// keep drifting. A deep generation is worked out depth by depth from the bottom (Warm), so
// the recursion stays shallow.
class HeadingBoxes {
public:
    // The end and heading of the trunk at a "[" still open.
    struct Trunk {
        Vector2 end;
        double heading;
    };

    // The trunks of every walk still open, on one stack: those of one walk lie above `base`.
    struct Trunks {
        SavedStates<Trunk>& stack;
        std::size_t base;

        bool Empty() const { return stack.Depth() == base; }
    };

    // `stop` is ticked as boxes are worked out; once it says stop, every walk gives up.
    HeadingBoxes(const GenerationMap& map, double angle, const PathShape* shape,
        const SymbolRoles& roles, SavedStates<Trunk>& trunks, StopCheck& stop)
        : map_(map)
        , angle_(angle)
        , shape_(shape)
        , roles_(roles)
        , trunks_(trunks)
        , stop_(stop)
    {
    }

    struct Walked {
        bool hasLine = false;
        Vector2 low; // of the lines' end points, relative to the start
        Vector2 high;
        Vector2 end;
        double heading = 0; // the heading after the walk
    };

    // The walk of the resolved subtree from `heading`; false when given up, or when it
    // would go more than kDeepestExplored deep to boxes not yet kept (TooDeep).
    bool Of(const GenerationMap::Resolution& resolution, double heading, Walked& walked)
    {
        tooDeep_ = false;
        return Of(resolution, heading, walked, kDeepestExplored);
    }

    bool TooDeep() const { return tooDeep_; }

    // Works out the boxes of every subtree the descent meets below `depth`, depth by depth
    // from the bottom, for each heading a subtree was entered with and those met on the way;
    // false when given up, or when every heading met was warmed before.
    bool Warm(std::int32_t depth)
    {
        if (warmed_ == headings_.size())
            return false;
        // Each round warms the headings met before it; those met meanwhile, the next.
        while (warmed_ < headings_.size()) {
            const std::size_t count = headings_.size();
            // Every heading warmed takes a box per depth at least.
            mostHeadings_ = kMostBoxes / static_cast<std::size_t>(depth);
            if (count > mostHeadings_)
                return false;
            for (std::int32_t below = 1; below < depth; ++below)
                for (const unsigned char symbol : map_.Reachable()) {
                    const GenerationMap::Resolution resolution = map_.Resolve(symbol, below);
                    for (std::size_t i = 0; i < count; ++i) {
                        if (!stop_.Tick())
                            return false;
                        Walked walked;
                        tooDeep_ = false;
                        if (!Of(resolution, headings_[i], walked, kWarmLevels) && !tooDeep_)
                            return false;
                        trunks_.Clear();
                    }
                }
            warmed_ = count;
        }
        return true;
    }

private:
    // The walk as above, with subtrees not yet kept worked out at most `levels` deep; when
    // that does not reach, tooDeep_ is set and it gives up.
    bool Of(const GenerationMap::Resolution& resolution, double heading, Walked& walked,
        std::int32_t levels)
    {
        walked = {};
        walked.heading = heading;
        if (!stop_.Tick())
            return false;
        switch (resolution.action) {
        case GenerationMap::Action::Vanish:
            return true;
        case GenerationMap::Action::Emit:
            OfSymbol(resolution.symbol, walked);
            return true;
        case GenerationMap::Action::Piece:
        case GenerationMap::Action::Descend:
            break;
        }
        const Key key { resolution.symbol, resolution.depth, HeadingKey(heading) };
        if (const auto found = kept_.find(key); found != kept_.end()) {
            walked = found->second;
            return true;
        }
        if (kept_.size() >= kMostBoxes)
            return false;
        if (met_.insert(key.heading).second) {
            headings_.push_back(heading);
            // Every heading warmed takes a box per depth at least.
            if (headings_.size() > mostHeadings_)
                return false;
        }
        if (levels == 0) {
            tooDeep_ = true;
            return false;
        }
        Trunks trunks { trunks_, trunks_.Depth() };
        // `times` copies of `child`: a run of one child, as a chain of turns is, by the
        // headings it starts from.
        const auto appendRun = [&](char child, std::uint64_t times) {
            if (const SymbolRole role = roles_.Of(child);
                role == SymbolRole::Push || role == SymbolRole::Pop) {
                for (std::uint64_t copy = 0; copy < times; ++copy)
                    if (!stop_.Tick() || !Branch(role, walked, trunks))
                        return false;
                return true;
            }
            const GenerationMap::Resolution part
                = map_.Resolve(static_cast<unsigned char>(child), resolution.depth - 1);
            if (times >= kShortestRun)
                return AppendRun(walked, part, times, levels - 1);
            for (std::uint64_t copy = 0; copy < times; ++copy)
                if (!AppendRun(walked, part, 1, levels - 1))
                    return false;
            return true;
        };
        if (const std::vector<Run>* runs = RunsOf(resolution.symbol)) {
            for (const Run& run : *runs)
                if (!appendRun(run.child, run.times))
                    return false;
        } else {
            const std::string_view expansion = map_.Expansion(resolution.symbol);
            for (std::size_t at = 0; at < expansion.size();) {
                std::size_t end = at + 1;
                while (end < expansion.size() && expansion[end] == expansion[at])
                    ++end;
                if (!stop_.Tick((end - at) / 64) || !appendRun(expansion[at], end - at))
                    return false;
                at = end;
            }
        }
        if (!trunks.Empty())
            return false;
        kept_.emplace(key, walked);
        return true;
    }

public:
    // Saves or restores the trunk at a Push ("[") or Pop ("]") of a walk; false for a Pop without a
    // Push in the same walk: an unbalanced walk has no box of its own.
    static bool Branch(SymbolRole bracket, Walked& whole, Trunks& trunks)
    {
        if (bracket == SymbolRole::Push) {
            trunks.stack.Push({ whole.end, whole.heading });
            return true;
        }
        if (trunks.Empty())
            return false;
        const Trunk* const trunk = trunks.stack.Pop();
        whole.end = trunk->end;
        whole.heading = trunk->heading;
        return true;
    }

    static void Append(Walked& whole, const Walked& part)
    {
        if (part.hasLine) {
            const Vector2 low { whole.end.x + part.low.x, whole.end.y + part.low.y };
            const Vector2 high { whole.end.x + part.high.x, whole.end.y + part.high.y };
            whole.low = whole.hasLine
                ? Vector2 { std::min(whole.low.x, low.x), std::min(whole.low.y, low.y) }
                : low;
            whole.high = whole.hasLine
                ? Vector2 { std::max(whole.high.x, high.x), std::max(whole.high.y, high.y) }
                : high;
            whole.hasLine = true;
        }
        whole.end = { whole.end.x + part.end.x, whole.end.y + part.end.y };
        whole.heading = part.heading;
    }

private:
    struct Run {
        char child;
        std::uint64_t times;
    };

    // The runs of one child in the expansion of `symbol`, kept where there are far fewer of
    // them than symbols (a doubling rule's 2^25 "+" are one); null where the expansion is
    // walked symbol by symbol.
    const std::vector<Run>* RunsOf(unsigned char symbol)
    {
        if (!runsBuilt_[symbol]) {
            runsBuilt_[symbol] = true;
            const std::string_view expansion = map_.Expansion(symbol);
            std::vector<Run>& runs = runs_[symbol];
            for (std::size_t at = 0;
                 at < expansion.size() && runs.size() <= expansion.size() / kRunsShare;) {
                std::size_t end = at + 1;
                while (end < expansion.size() && expansion[end] == expansion[at])
                    ++end;
                // A stop here leaves the runs half built: they are not used again.
                if (!stop_.Tick((end - at) / 64))
                    return nullptr;
                runs.push_back({ expansion[at], end - at });
                at = end;
            }
            hasRuns_[symbol] = runs.size() <= expansion.size() / kRunsShare;
            if (!hasRuns_[symbol])
                runs = {};
        }
        return hasRuns_[symbol] ? &runs_[symbol] : nullptr;
    }

    // Runs are kept where there are at most one per this many symbols.
    static constexpr std::size_t kRunsShare = 64;

    static constexpr std::size_t kMostBoxes = std::size_t { 1 } << 18;
    // The most copies of a run walked before its headings come round (70 MB of them).
    static constexpr std::size_t kMostParts = std::size_t { 1 } << 20;
    // Shorter runs are appended child by child.
    static constexpr std::size_t kShortestRun = 8;
    // While warming, how deep a subtree's walk may go to boxes not yet kept.
    static constexpr std::int32_t kWarmLevels = 64;
    std::array<std::vector<Run>, 256> runs_;
    std::array<bool, 256> runsBuilt_ {};
    std::array<bool, 256> hasRuns_ {};

    // Appends `times` copies of the child `part`: the walks from the headings the run meets
    // until one comes again, and from there their cycle repeated, its ends added up and its
    // boxes bounded by its first and last copy, each worked out at most `levels` deep (Of).
    // False when given up.
    bool AppendRun(Walked& whole, const GenerationMap::Resolution& part, std::uint64_t times,
        std::int32_t levels)
    {
        FirstSeen seen;
        std::vector<Walked> parts;
        for (std::uint64_t done = 0; done < times; ++done) {
            // A run whose headings drift and never come again is given up on, as are too
            // many boxes.
            if (!stop_.Tick() || parts.size() >= kMostParts)
                return false;
            const std::uint64_t heading = std::bit_cast<std::uint64_t>(whole.heading);
            if (const std::optional<std::size_t> first = seen.FindOrKeep(heading, parts.size())) {
                Walked cycle = parts[*first];
                for (std::size_t index = *first + 1; index < parts.size(); ++index)
                    Append(cycle, parts[index]);
                const std::uint64_t period = parts.size() - *first;
                const std::uint64_t left = times - done;
                if (left / period > 0)
                    Append(whole, Repeated(cycle, left / period));
                for (std::size_t index = *first; index < *first + left % period; ++index)
                    Append(whole, parts[index]);
                return true;
            }
            Walked walked;
            if (!Of(part, whole.heading, walked, levels))
                return false;
            Append(whole, walked);
            parts.push_back(walked);
        }
        return true;
    }

    // `walk` `times` (at least 1) times over, from the heading it starts and ends at.
    static Walked Repeated(const Walked& walk, std::uint64_t times)
    {
        const auto last = static_cast<Coordinate>(times - 1);
        Walked repeated = walk;
        const Vector2 lastStart { walk.end.x * last, walk.end.y * last };
        repeated.low = { std::min(walk.low.x, lastStart.x + walk.low.x),
            std::min(walk.low.y, lastStart.y + walk.low.y) };
        repeated.high = { std::max(walk.high.x, lastStart.x + walk.high.x),
            std::max(walk.high.y, lastStart.y + walk.high.y) };
        repeated.end = { lastStart.x + walk.end.x, lastStart.y + walk.end.y };
        return repeated;
    }

    // A heading as boxes are kept: turned into 0 .. 360 and rounded to 2^-30 of a degree,
    // so that headings a turn apart, and those that the rounding of their sums has set a few
    // units in the last place apart (as angles such as 25.7 degrees do, more of them the
    // deeper the walk), share one box: it lies within 2^-30 degrees of turning of the other's,
    // far below any pixel a view of it shows.
    static std::uint64_t HeadingKey(double heading)
    {
        double turn = std::fmod(heading, 360.0);
        if (turn < 0)
            turn += 360;
        const auto steps = std::llround(turn * 0x1p30);
        return steps >= std::llround(360 * 0x1p30) ? 0 : static_cast<std::uint64_t>(steps);
    }

    struct Key {
        unsigned char symbol;
        std::int32_t depth;
        std::uint64_t heading;
        friend bool operator==(const Key&, const Key&) = default;
    };

    struct KeyHash {
        std::size_t operator()(const Key& key) const
        {
            return static_cast<std::size_t>((key.heading * 0x9E3779B97F4A7C15ull)
                ^ (static_cast<std::uint64_t>(key.depth) << 8 | key.symbol));
        }
    };

    void OfSymbol(unsigned char symbol, Walked& walked) const
    {
        const SymbolRole role = roles_[symbol];
        switch (role) {
        case SymbolRole::Step:
        case SymbolRole::Move: {
            const Direction d = DirectionOf(walked.heading);
            const Coordinate length = shape_ == nullptr ? 1 : shape_->step[symbol];
            walked.end = shape_ == nullptr ? Vector2 { d.cos, -d.sin }
                                           : Vector2 { d.cos * length, -d.sin * length };
            walked.hasLine = role == SymbolRole::Step;
            walked.low
                = { std::min<Coordinate>(0, walked.end.x), std::min<Coordinate>(0, walked.end.y) };
            walked.high
                = { std::max<Coordinate>(0, walked.end.x), std::max<Coordinate>(0, walked.end.y) };
            break;
        }
        case SymbolRole::TurnLeft:
        case SymbolRole::TurnRight:
        case SymbolRole::TurnAround:
            walked.heading = TurnedHeading(
                walked.heading, shape_ == nullptr ? angle_ : shape_->angle[symbol], role);
            break;
        case SymbolRole::SetColour: // the box is the same in every colour
        case SymbolRole::ScaleWidth: // and at every width
        case SymbolRole::Placeholder:
            break;
        case SymbolRole::Push:
        case SymbolRole::Pop:
            break; // Of keeps the trunks of the brackets
        }
    }

    const GenerationMap& map_;
    double angle_;
    const PathShape* shape_;
    SymbolRoles roles_;
    SavedStates<Trunk>& trunks_;
    StopCheck& stop_;
    std::unordered_map<Key, Walked, KeyHash> kept_;
    // The headings subtrees were entered with, in the order met.
    std::vector<double> headings_;
    std::unordered_set<std::uint64_t> met_;
    std::size_t warmed_ = 0; // of them
    // Past this many headings met, the boxes are given up on, also in the middle of a round
    // of warming: a turn that is no whole part of a circle meets a heading more each way at
    // every depth, and its boxes grow with the square of the depth.
    std::size_t mostHeadings_ = kMostBoxes;
    bool tooDeep_ = false;
};

// The box by HeadingBoxes, their trunks in `room`; false when they gave up or `stop` said
// stop.
bool ExactBox(const GenerationMap& map, const FractalJob& job, PathBox& box, BranchRoom& room,
    StopCheck& stop)
{
    SavedStates<HeadingBoxes::Trunk> stack;
    const RoomLoan loan(stack, room);
    HeadingBoxes boxes(map, job.angle, job.shape.get(), job.roles, stack, stop);
    // A deep generation's boxes are warmed for the headings its walk meets, and it is
    // walked again.
    for (;;) {
        stack.Clear();
        HeadingBoxes::Walked whole;
        whole.heading = job.heading;
        HeadingBoxes::Trunks trunks { stack, 0 };
        bool walked = true;
        for (const char root : job.axiom) {
            if (const SymbolRole role = job.roles.Of(root);
                role == SymbolRole::Push || role == SymbolRole::Pop) {
                if (!HeadingBoxes::Branch(role, whole, trunks))
                    return false;
                continue;
            }
            HeadingBoxes::Walked part;
            if (!boxes.Of(
                    map.Resolve(static_cast<unsigned char>(root), std::max(job.iterations, 0)),
                    whole.heading, part)) {
                walked = false;
                break;
            }
            HeadingBoxes::Append(whole, part);
        }
        if (walked) {
            box = { !whole.hasLine, whole.hasLine ? whole.low : Vector2 {},
                whole.hasLine ? whole.high : Vector2 {} };
            return true;
        }
        if (!boxes.TooDeep() || !boxes.Warm(job.iterations))
            return false;
    }
}

// A radius below which subtrees are small against the whole drawing: 2^-10 of the largest
// subtree of the axiom; 0 when none has a summary.
Coordinate CoarseRadius(const GenerationMap& map, PathSummaries& summaries, const FractalJob& job)
{
    Coordinate largest = 0;
    for (const char root : job.axiom) {
        const GenerationMap::Resolution resolution
            = map.Resolve(static_cast<unsigned char>(root), std::max(job.iterations, 0));
        if (resolution.action == GenerationMap::Action::Piece
            || resolution.action == GenerationMap::Action::Descend)
            if (const PathSummaries::Summary* summary
                = summaries.Find(resolution.symbol, resolution.depth))
                largest = std::max(largest, summary->radius);
    }
    return largest * 0x1p-10L;
}

} // namespace

DrawOutcome WholePathBox(const FractalJob& job, PathBox& box, const ProgressCallback& progress)
{
    return WholePathBox(job, Rewriting(job), box, progress);
}

DrawOutcome WholePathBox(const FractalJob& job, const Rewriting& rewriting, PathBox& box,
    const ProgressCallback& progress)
{
    box = {};
    if (!rewriting.Fits())
        return DrawOutcome::Finished;
    const GenerationMap& map = rewriting.Map();
    const std::uint64_t length = rewriting.Length();
    StopCheck stop([&progress] { return !progress || progress(0); });
    if (ExactBox(map, job, box, rewriting.Branches(), stop))
        return progress && !progress(length) ? DrawOutcome::Cancelled : DrawOutcome::Finished;
    if (stop.Stopped())
        return DrawOutcome::Cancelled;
    PathSummaries summaries(
        map, job.angle, job.drawColour == job.backColour, job.roles, job.shape.get());
    // A path beyond the range of the coordinates has no box to show.
    if (!PathInRange(map, summaries, job))
        return progress && !progress(length) ? DrawOutcome::Cancelled : DrawOutcome::Finished;
    // Each pass reports half of the symbols.
    const ProgressCallback firstHalf
        = [&progress](std::uint64_t done) { return !progress || progress(done / 2); };
    const ProgressCallback secondHalf = [&progress, length](std::uint64_t done) {
        return !progress || progress(length / 2 + (done - done / 2));
    };
    PathBox known;
    if (const Coordinate coarse = CoarseRadius(map, summaries, job); coarse > 0) {
        BoxWalk first(summaries, job, known, coarse, true, firstHalf, rewriting.Branches());
        if (!ExploreGeneration(map, job.iterations, first))
            return DrawOutcome::Cancelled;
        known = first.box;
    }
    BoxWalk walk(
        summaries, job, known, 0, length <= kExactBoxSymbols, secondHalf, rewriting.Branches());
    const bool complete = ExploreGeneration(map, job.iterations, walk);
    box = walk.box;
    return complete && walk.Finish(length) ? DrawOutcome::Finished : DrawOutcome::Cancelled;
}

ExploreView WholeView(const PathBox& box, int width, int height)
{
    ExploreView view;
    view.width = width;
    view.height = height;
    const Coordinate freeWidth = std::max(width, 21) - 20;
    const Coordinate freeHeight = std::max(height, 21) - 20;
    Vector2 middle;
    if (!box.empty) {
        const Coordinate boxWidth = box.high.x - box.low.x;
        const Coordinate boxHeight = box.high.y - box.low.y;
        if (boxWidth > 0 && boxHeight > 0)
            view.scale = std::min(freeWidth / boxWidth, freeHeight / boxHeight);
        else if (boxWidth > 0)
            view.scale = freeWidth / boxWidth;
        else if (boxHeight > 0)
            view.scale = freeHeight / boxHeight;
        middle = { (box.low.x + box.high.x) / 2, (box.low.y + box.high.y) / 2 };
    }
    view.origin = { middle.x - static_cast<Coordinate>(width) / 2 / view.scale,
        middle.y - static_cast<Coordinate>(height) / 2 / view.scale };
    return view;
}

ExploreView ZoomedView(
    const ExploreView& whole, Coordinate zoom, Coordinate centreX, Coordinate centreY)
{
    ExploreView view = whole;
    const Vector2 centre { whole.origin.x + centreX * whole.width / whole.scale,
        whole.origin.y + centreY * whole.height / whole.scale };
    view.scale = whole.scale * zoom;
    view.origin = { centre.x - static_cast<Coordinate>(whole.width) / 2 / view.scale,
        centre.y - static_cast<Coordinate>(whole.height) / 2 / view.scale };
    return view;
}

} // namespace ramivex

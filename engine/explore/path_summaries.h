#pragma once

#include "engine/coordinate.h"
#include "engine/explore_view.h"
#include "engine/internal/generation_map.h"
#include "engine/symbol_role.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ramivex {

// The most "!" counted in force: a width factor below 1 to this power leaves every line one
// pixel wide.
inline constexpr std::int32_t kMostThinning = std::int32_t { 1 } << 24;

// `a` + `b` "!" in force, counts of 0 up to kMostThinning, up to kMostThinning; as every count
// only grows, the sum saturates the same in any grouping.
constexpr std::int32_t AddThinning(std::int32_t a, std::int32_t b)
{
    return b >= kMostThinning - a ? kMostThinning : a + b;
}

// `times` * `count` "!", the same.
constexpr std::int32_t MultiplyThinning(std::int32_t count, std::uint64_t times)
{
    return count == 0 ? 0
        : times >= static_cast<std::uint64_t>(kMostThinning / count)
        ? kMostThinning
        : static_cast<std::int32_t>(static_cast<std::uint64_t>(count) * times);
}

// `v` turned by the heading of `d`, counter-clockwise on screen as the headings grow: (1, 0)
// becomes the step (cos, -sin).
inline Vector2 Rotate(Vector2 v, Direction d)
{
    return { v.x * d.cos + v.y * d.sin, v.y * d.cos - v.x * d.sin };
}

// Where runs of one child in the expansions end, each long one looked for once: an expansion
// that grows a chain of turns holds runs of millions, met again at every depth.
class RunEnds {
public:
    // The end of the run of expansion[at] that goes on from `at` in `expansion`, the
    // expansion of `symbol`.
    std::size_t End(unsigned char symbol, std::string_view expansion, std::size_t at)
    {
        const char child = expansion[at];
        std::size_t end = at + 1;
        while (end < expansion.size() && end - at < kLong && expansion[end] == child)
            ++end;
        if (end == expansion.size() || expansion[end] != child)
            return end;
        const auto [found, added] = long_.try_emplace(std::uint64_t { symbol } << 32 | at, 0);
        if (added) {
            while (end < expansion.size() && expansion[end] == child)
                ++end;
            found->second = end;
        }
        return found->second;
    }

private:
    static constexpr std::size_t kLong = 64;

    std::unordered_map<std::uint64_t, std::size_t> long_;
};

// The ideal path of a subtree of the depth-first expansion, entered at heading 0, in a few
// numbers: a subtree entered at heading h walks the same path turned by h. That holds exactly
// where the headings add without rounding (whole and half degrees, for one); where an angle
// drifts in floating point the turned path stands for the real one to within the rounding of
// its turns. Neither the summary nor its validity depends on the entry heading or colour, so
// one summary per (symbol, depth) serves the whole walk.
//
// Summaries are worked out bottom up from the expansion's children and kept, at most
// kMostSummaries of them: a deep subtree's are worked out depth by depth from the bottom, so
// the work grows with the depth and the recursion stays shallow.
//
// Branches: a "[" inside saves the walk's position, heading and colour, its "]" brings them
// back; what the branch reached stays in the disc and the lines. Only a balanced subtree (one
// that hands the saved states back as it found them, never restoring one saved before it)
// may be passed over by its summary; an unbalanced one is walked.
class PathSummaries {
public:
    struct Summary {
        Vector2 end; // where the walk ends, relative to its start
        // A disc that holds every point the walk reaches, its start included.
        Vector2 centre;
        Coordinate radius = 0;
        // The start of the first line and the end of the last, relative to the start, when
        // the walk draws one.
        Vector2 firstLine;
        Vector2 lastLine;
        Coordinate turn = 0; // the heading change in degrees, 0 <= turn < 360
        std::uint64_t symbols = 0; // the length of the subtree, saturating
        Coordinate length = 0; // the same, beyond 2^64 too (infinite beyond Coordinate)
        LineCount lines = 0; // its steps that draw, saturating at kMostLines
        // The deepest nesting level of "[" (from its start) that one of its lines lies at,
        // and the sum of its lines' levels.
        std::int32_t nesting = 0;
        Coordinate nestingSum = 0;
        // The colour code the walk leaves (-1 when it chooses none), and that of its last
        // line (-1 when that line has the colour the walk starts with). Codes count only in
        // colour mode.
        std::int8_t lastCode = -1;
        std::int8_t lineCode = -1;
        // The "!" the walk leaves in force (AddThinning), and the fewest in force at any of its
        // lines, that is at its widest (with a width factor up to 1), both counted from its start.
        std::int32_t thinning = 0;
        std::int32_t lineThinning = 0;
        bool hasLine = false;
        bool hasMove = false; // a "G": gaps between lines
        bool hasBranch = false; // a "[": lines that go on from an earlier point
        // False when the subtree, or one inside it, restores more states than it saved or
        // leaves some saved, or reaches points beyond the range of Coordinate: then nothing
        // else of the summary holds.
        bool balanced = true;
        // False when it reaches points beyond the range of Coordinate (balanced is false too).
        bool inRange = true;
    };

    // The most summaries kept (about 24 MB); a subtree beyond them has none.
    static constexpr std::size_t kMostSummaries = std::size_t { 1 } << 17;

    // Subtrees that only turn (below) and lie deeper than this are summed up by counting.
    static constexpr std::int32_t kTurningFrom = 512;

    // With `shape`, steps and turns are those it gives each byte (FractalJob::shape).
    PathSummaries(const GenerationMap& map, double angle, bool colourMode, const SymbolRoles& roles,
        const PathShape* shape = nullptr);

    // The summary of generation `depth` of `symbol`, as GenerationMap::Resolve gives it for a
    // kept string or a descent; null when depth is below 1 or kMostSummaries are kept. Deeper
    // than kTurningFrom, a symbol none of whose generations holds a step, a bracket or (in
    // colour mode) a colour code has its summary apart, its turn and length worked out
    // generation by generation from how often each such symbol occurs in another's expansion
    // (null past kMostDeep of them). The pointer stays valid as long as this object.
    const Summary* Find(unsigned char symbol, std::int32_t depth);

    static constexpr std::size_t kMostDeep = std::size_t { 1 } << 16;

    // False when generation `depth` of `symbol` reaches points beyond the range of
    // Coordinate: its summary says so, or past kMostSummaries, the deepest one kept does.
    bool InRange(unsigned char symbol, std::int32_t depth);

    // The summary of the one symbol `symbol` (depth 0).
    Summary OfSymbol(unsigned char symbol) const;

private:
    struct Placed {
        Vector2 centre;
        Coordinate radius;
    };

    void Compute(unsigned char symbol, std::int32_t depth, Summary& whole);
    const Summary* Deep(unsigned char symbol, std::int32_t depth);

    // The generations of the symbols that only turn, deeper than kTurningFrom.
    struct Turning {
        bool built = false;
        std::vector<unsigned char> symbols;
        std::array<std::int32_t, 256> index {};
        // For each of symbols: the others in its expansion, each with how often it occurs.
        std::vector<std::vector<std::pair<std::int32_t, std::uint64_t>>> children;
        // The turns and lengths of every symbol at the depths 0, kStride, 2 kStride, ...
        std::vector<std::vector<Coordinate>> turns;
        std::vector<std::vector<std::uint64_t>> lengths;
        // Once a generation's turns and lengths are those of the one before, they stay, from
        // that depth on.
        std::int64_t settledFrom = -1;
        std::vector<Coordinate> settledTurns;
        std::vector<std::uint64_t> settledLengths;
    };

    static constexpr std::int32_t kStride = 4096;
    void BuildTurning();
    // The turns and lengths of generation depth + 1 from those of generation depth; false when
    // they are the same.
    bool NextGeneration(std::vector<Coordinate>& turns, std::vector<std::uint64_t>& lengths);
    std::vector<Coordinate> nextTurns_;
    std::vector<std::uint64_t> nextLengths_;

    // Works out the summaries of every subtree the descent meets at depths up to `depth`,
    // from the lowest not yet done upwards.
    void Fill(std::int32_t depth);

    // A subtree found missing this many depths above those filled fills them first.
    static constexpr std::int32_t kFillAbove = 64;

    const GenerationMap& map_;
    double angle_;
    const PathShape* shape_;
    bool colourMode_;
    SymbolRoles roles_;
    RunEnds runs_;
    std::unordered_map<std::uint64_t, Summary> kept_;
    std::int32_t filled_ = 0; // every subtree met at this depth and below has its summary
    Turning turning_;
    std::unordered_map<std::uint64_t, Summary> deep_;
    // The discs of the children being composed, for every level of the recursion.
    std::vector<Placed> placed_;
};

// The nesting level of "[" (from its start) that a subtree's lines lie at on average, to the
// nearest level: where one colour by depth stands for them all.
inline std::int64_t MeanNesting(const PathSummaries::Summary& summary)
{
    if (summary.lines == 0)
        return 0;
    return std::llround(summary.nestingSum / static_cast<Coordinate>(summary.lines));
}

} // namespace ramivex

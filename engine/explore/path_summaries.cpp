/*
 * Composes, bottom up, a compact description of what each symbol draws after a given number of
 * rewritings: where it ends, how far it turns, the disc that holds it, and its line counts,
 * colours and widths. Find is the way in. It first asks Deep, which handles symbols that can only
 * turn by stepping sums of turns from generation to generation, and otherwise has Compute fold the
 * summaries of the children together, which leads back into Find. Fill prepares the lower
 * generations first, so that this recursion stays shallow. Results are kept in capped maps, so
 * callers must be ready for a null result.
 */
#include "engine/explore/path_summaries.h"

#include "engine/internal/saturating.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ramivex {

namespace {

// A sum that would overflow gives kMostLines, never a wrapped small number.
LineCount AddLines(LineCount a, LineCount b)
{
    LineCount sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? kMostLines : sum;
}

LineCount MultiplyLines(LineCount a, std::uint64_t b)
{
    LineCount product = 0;
    return __builtin_mul_overflow(a, LineCount { b }, &product) ? kMostLines : product;
}

constexpr Coordinate kPi = 3.141592653589793238462643383279502884L;

// Shorter runs of one child are composed child by child.
constexpr std::size_t kShortestRun = 8;

// An angle in degrees taken to 0 .. 360.
Coordinate TurnOf(Coordinate degrees)
{
    // fmod keeps the sign of its input, so -90 stays -90 here and becomes 270 below.
    Coordinate turn = std::fmod(degrees, Coordinate { 360 });
    if (turn < 0)
        turn += 360;
    // A tiny negative remainder plus 360 can round to exactly 360; folding that to 0 keeps the
    // range half open and lets DirectionOf recognise it as no turn.
    return turn >= 360 ? 0 : turn;
}

} // namespace

// Quarter turns are answered without cos and sin, whose results at a rounded pi would miss zero by
// a little. Right-angled paths therefore stay exactly on their axes however many children are
// composed.
Direction DirectionOf(Coordinate degrees)
{
    const Coordinate reduced = TurnOf(degrees);
    if (reduced == 0)
        return { 1, 0 };
    if (reduced == 90)
        return { 0, 1 };
    if (reduced == 180)
        return { -1, 0 };
    if (reduced == 270)
        return { 0, -1 };
    const Coordinate radians = reduced * (kPi / 180);
    return { std::cos(radians), std::sin(radians) };
}

PathSummaries::PathSummaries(const GenerationMap& map, double angle, bool colourMode,
    const SymbolRoles& roles, const PathShape* shape)
    : map_(map)
    , angle_(angle)
    , shape_(shape)
    , colourMode_(colourMode)
    , roles_(roles)
{
}

// The summary of a symbol as it stands, after no more rewriting, in its own frame: it starts at
// the origin and heads along +x. Without a shape, a step ends at (1, 0) and its disc has centre
// (0.5, 0) and radius 0.5.
PathSummaries::Summary PathSummaries::OfSymbol(unsigned char symbol) const
{
    Summary summary;
    summary.symbols = 1;
    summary.length = 1;
    const SymbolRole role = roles_[symbol];
    const double angle = shape_ == nullptr ? angle_ : shape_->angle[symbol];
    switch (role) {
    case SymbolRole::Step:
    case SymbolRole::Move: {
        const Coordinate length = shape_ == nullptr ? 1 : shape_->step[symbol];
        summary.end = { length, 0 };
        summary.centre = { length / 2, 0 };
        summary.radius = length / 2;
        summary.hasLine = role == SymbolRole::Step;
        summary.lines = summary.hasLine ? 1 : 0;
        summary.hasMove = role == SymbolRole::Move;
        // Set for a move as well, but Compute reads it only where hasLine is set.
        summary.lastLine = summary.end;
        break;
    }
    case SymbolRole::TurnRight:
        // Turns count positive to the left, so a right turn of 90 is kept as 270.
        summary.turn = TurnOf(-static_cast<Coordinate>(angle));
        break;
    case SymbolRole::TurnLeft:
        summary.turn = TurnOf(static_cast<Coordinate>(angle));
        break;
    case SymbolRole::TurnAround:
        summary.turn = TurnOf(180);
        break;
    case SymbolRole::SetColour:
        // Outside colour mode the symbol leaves no trace in the summary, which is what lets
        // BuildTurning count it among the symbols that only turn.
        if (colourMode_)
            summary.lastCode = SymbolRoles::ColourCode(static_cast<char>(symbol));
        break;
    case SymbolRole::ScaleWidth:
        summary.thinning = 1;
        break;
    case SymbolRole::Placeholder:
        break;
    case SymbolRole::Push:
    case SymbolRole::Pop:
        break; // Compute keeps the trunks of the brackets
    }
    return summary;
}

// Null means that there is no summary to be had, either because the depth is below 1 or because
// the store is full; callers then have to do without, as NearestWalk does by entering the subtree.
const PathSummaries::Summary* PathSummaries::Find(unsigned char symbol, std::int32_t depth)
{
    if (depth > kTurningFrom)
        if (const Summary* summary = Deep(symbol, depth))
            return summary;
    if (depth < 1)
        return nullptr;
    // The symbol takes the low 8 bits and the depth the bits above, so symbol 0x46 at depth 3 has
    // key 0x346. Fill builds its keys the same way, and the two must agree.
    const std::uint64_t key = std::uint64_t { symbol } | static_cast<std::uint64_t>(depth) << 8;
    if (const auto found = kept_.find(key); found != kept_.end())
        return &found->second;
    // Without this, Compute and Find would call each other once per generation down to the bottom,
    // and a deep path would use up the call stack.
    if (depth > filled_ + kFillAbove)
        Fill(depth - 1);
    // Tested after Fill, which may just have used up the room.
    if (kept_.size() >= kMostSummaries)
        return nullptr;
    Summary whole;
    Compute(symbol, depth, whole);
    return &kept_.emplace(key, whole).first->second;
}

// Turns and lengths are kept as one row per kStride generations. A depth is reached from the row
// at or before it: depth 2 * kStride + 5 is five steps on from row 2. Null sends Find on to the
// ordinary summaries.
const PathSummaries::Summary* PathSummaries::Deep(unsigned char symbol, std::int32_t depth)
{
    BuildTurning();
    const std::int32_t index = turning_.index[symbol];
    if (index < 0)
        return nullptr;
    const std::uint64_t key = std::uint64_t { symbol } | static_cast<std::uint64_t>(depth) << 8;
    if (const auto found = deep_.find(key); found != deep_.end())
        return &found->second;
    // The second test bounds the memory of all rows up to this one: with 16 turning symbols, at
    // most 65536 rows are built.
    const auto checkpoint = static_cast<std::size_t>(depth / kStride);
    if (deep_.size() >= kMostDeep
        || (checkpoint + 1) * turning_.symbols.size() > (std::size_t { 1 } << 20))
        return nullptr;
    // Each generation depends only on the one before it, so the first that equals its predecessor
    // repeats for good, and no further rows are needed. Growing lengths can settle too, once they
    // saturate.
    while (turning_.settledFrom < 0 && turning_.turns.size() <= checkpoint) {
        std::vector<Coordinate> turns = turning_.turns.back();
        std::vector<std::uint64_t> lengths = turning_.lengths.back();
        const auto from = static_cast<std::int64_t>(turning_.turns.size() - 1) * kStride;
        std::int32_t step = 0;
        while (step < kStride && NextGeneration(turns, lengths))
            ++step;
        if (step < kStride) {
            // `step` generations after the last row still changed something and the next did not,
            // so the values hold from this depth on.
            turning_.settledFrom = from + step;
            turning_.settledTurns = std::move(turns);
            turning_.settledLengths = std::move(lengths);
            break;
        }
        turning_.turns.push_back(std::move(turns));
        turning_.lengths.push_back(std::move(lengths));
    }
    Summary summary;
    if (turning_.settledFrom >= 0 && depth >= turning_.settledFrom) {
        summary.turn = turning_.settledTurns[static_cast<std::size_t>(index)];
        summary.symbols = turning_.settledLengths[static_cast<std::size_t>(index)];
        return &deep_.emplace(key, summary).first->second;
    }
    // This row exists: either the loop reached it, or the values settled at a greater depth than
    // the one asked for, past this row. The steps are taken on copies, since the row serves other
    // depths.
    std::vector<Coordinate> turns = turning_.turns[checkpoint];
    std::vector<std::uint64_t> lengths = turning_.lengths[checkpoint];
    for (std::int32_t step = 0; step < depth % kStride; ++step)
        NextGeneration(turns, lengths);
    summary.turn = turns[static_cast<std::size_t>(index)];
    summary.symbols = lengths[static_cast<std::size_t>(index)];
    return &deep_.emplace(key, summary).first->second;
}

void PathSummaries::BuildTurning()
{
    if (turning_.built)
        return;
    turning_.built = true;
    // Starts from every reachable symbol whose own role allows it, then strikes out those whose
    // expansion holds one that is not allowed, until a pass changes nothing. With A giving B and B
    // giving a step, B is struck first and A because of it.
    std::array<bool, 256> turnsOnly {};
    for (const unsigned char reachable : map_.Reachable())
        switch (roles_[reachable]) {
        case SymbolRole::Placeholder:
        case SymbolRole::TurnLeft:
        case SymbolRole::TurnRight:
        case SymbolRole::TurnAround:
            turnsOnly[reachable] = true;
            break;
        case SymbolRole::SetColour:
            turnsOnly[reachable] = !colourMode_;
            break;
        case SymbolRole::Step:
        case SymbolRole::Move:
        case SymbolRole::Push:
        case SymbolRole::Pop:
        case SymbolRole::ScaleWidth: // the width they leave is summed up as the rest is
            break;
        }
    // Only how often a child occurs is kept, not where: turns add up to the same in any order.
    std::vector<std::array<std::uint64_t, 256>> occurrences(256);
    for (const unsigned char reachable : map_.Reachable())
        for (const char child : map_.Expansion(reachable))
            ++occurrences[reachable][static_cast<unsigned char>(child)];
    for (bool changed = true; changed;) {
        changed = false;
        for (const unsigned char reachable : map_.Reachable())
            for (std::size_t child = 0; child < 256 && turnsOnly[reachable]; ++child)
                if (occurrences[reachable][child] != 0 && !turnsOnly[child]) {
                    turnsOnly[reachable] = false;
                    changed = true;
                }
    }
    turning_.index.fill(-1);
    for (const unsigned char reachable : map_.Reachable())
        if (turnsOnly[reachable]) {
            turning_.index[reachable] = static_cast<std::int32_t>(turning_.symbols.size());
            turning_.symbols.push_back(reachable);
        }
    std::vector<Coordinate> turns;
    std::vector<std::uint64_t> lengths(turning_.symbols.size(), 1);
    for (const unsigned char symbol : turning_.symbols) {
        auto& children = turning_.children.emplace_back();
        // The index is never -1 here, because a symbol with a child outside the set was struck out
        // above. NextGeneration relies on this when it uses the index unchecked.
        for (std::size_t child = 0; child < 256; ++child)
            if (occurrences[symbol][child] != 0)
                children.emplace_back(turning_.index[child], occurrences[symbol][child]);
        turns.push_back(OfSymbol(symbol).turn);
    }
    // Depth 0 is each symbol itself.
    turning_.turns.push_back(std::move(turns));
    turning_.lengths.push_back(std::move(lengths));
}

// A symbol's next generation is the sum of its children's current ones, each times its count. If T
// turns by 30 and gives itself, and A gives TTA, then A goes from turn 0 and length 1 to 60 and 3,
// then to 120 and 5. Returns whether anything changed.
bool PathSummaries::NextGeneration(
    std::vector<Coordinate>& turns, std::vector<std::uint64_t>& lengths)
{
    // Every symbol must read the old generation, so the new one is written apart and swapped in at
    // the end; the swap also leaves the old storage for the next call.
    std::vector<Coordinate>& nextTurns = nextTurns_;
    std::vector<std::uint64_t>& nextLengths = nextLengths_;
    nextTurns.resize(turns.size());
    nextLengths.resize(lengths.size());
    for (std::size_t symbol = 0; symbol < turns.size(); ++symbol) {
        Coordinate turn = 0;
        std::uint64_t length = 0;
        for (const auto& [child, times] : turning_.children[symbol]) {
            const auto at = static_cast<std::size_t>(child);
            turn = TurnOf(turn + static_cast<Coordinate>(times) * turns[at]);
            length = SaturatingAdd(length, SaturatingMultiply(times, lengths[at]));
        }
        nextTurns[symbol] = turn;
        nextLengths[symbol] = length;
    }
    const bool changed = nextTurns != turns || nextLengths != lengths;
    turns.swap(nextTurns);
    lengths.swap(nextLengths);
    return changed;
}

// Where Find has nothing, the deepest kept summary of the same symbol among the filled depths
// decides, and with none at all the subtree passes as in range.
bool PathSummaries::InRange(unsigned char symbol, std::int32_t depth)
{
    if (const Summary* summary = Find(symbol, depth))
        return summary->inRange;
    // Taken as growing: what overflowed below overflows here too.
    for (std::int32_t below = std::min(depth, filled_); below >= 1; --below) {
        const auto found
            = kept_.find(std::uint64_t { symbol } | static_cast<std::uint64_t>(below) << 8);
        if (found != kept_.end())
            return found->second.inRange;
    }
    return true;
}

void PathSummaries::Fill(std::int32_t depth)
{
    // A child of a subtree at depth d resolves at depth d - 1 or below, so once every
    // reachable symbol's resolution at the depths below is kept, Compute finds each child's.
    for (std::int32_t below = filled_ + 1; below <= depth; ++below) {
        for (const unsigned char symbol : map_.Reachable()) {
            // The resolution may name another symbol at a lower depth, and it is under that pair
            // that Compute will look, so that pair is the key. Several symbols can resolve to the
            // same one.
            const GenerationMap::Resolution resolution = map_.Resolve(symbol, below);
            if (resolution.action != GenerationMap::Action::Piece
                && resolution.action != GenerationMap::Action::Descend)
                continue;
            // Returns before filled_ moves on, so a generation filled only in part never counts as
            // filled.
            if (kept_.size() >= kMostSummaries)
                return;
            const std::uint64_t key = std::uint64_t { resolution.symbol }
                | static_cast<std::uint64_t>(resolution.depth) << 8;
            if (kept_.contains(key))
                continue;
            Summary whole;
            Compute(resolution.symbol, resolution.depth, whole);
            kept_.emplace(key, whole);
        }
        filled_ = below;
    }
}

// Follows the children from left to right like a turtle, in the symbol's own frame, and merges
// each one's summary at the position and heading reached. `whole` must come in fresh, as its
// counts are added to.
void PathSummaries::Compute(unsigned char symbol, std::int32_t depth, Summary& whole)
{
    // placed_ is one stack shared by all nested calls: each call uses only the discs above its own
    // base and cuts back to it at the end, so a child computed midway leaves its parent's discs
    // alone.
    const std::size_t base = placed_.size();
    Coordinate turn = 0;
    Direction direction;
    Vector2 at;
    Vector2 low;
    Vector2 high;
    std::int8_t code = -1;
    std::int32_t thinning = 0;

    // The trunk's position, heading, colour and width at each "[" still open.
    struct Trunk {
        Vector2 at;
        Coordinate turn;
        Direction direction;
        std::int8_t code;
        std::int32_t thinning;
    };

    std::vector<Trunk> trunks;
    // Appends one child's summary; false when it is not balanced.
    const auto append = [&](const Summary& part) {
        if (!part.balanced)
            return false;
        whole.symbols = SaturatingAdd(whole.symbols, part.symbols);
        whole.length += part.length;
        whole.lines = AddLines(whole.lines, part.lines);
        whole.hasMove = whole.hasMove || part.hasMove;
        whole.hasBranch = whole.hasBranch || part.hasBranch;
        if (part.hasLine) {
            // Levels inside the part are counted from its own start, so each of its lines gains
            // the brackets open here: a part with 3 lines and a sum of 1, met inside two brackets,
            // adds 1 + 2 * 3 = 7.
            whole.nestingSum += part.nestingSum
                + static_cast<Coordinate>(trunks.size()) * static_cast<Coordinate>(part.lines);
            const auto nesting = static_cast<std::int64_t>(trunks.size()) + part.nesting;
            whole.nesting = static_cast<std::int32_t>(
                std::min<std::int64_t>(std::max<std::int64_t>(whole.nesting, nesting), INT32_MAX));
            if (!whole.hasLine) {
                const Vector2 first = Rotate(part.firstLine, direction);
                whole.firstLine = { at.x + first.x, at.y + first.y };
            }
            const Vector2 last = Rotate(part.lastLine, direction);
            whole.lastLine = { at.x + last.x, at.y + last.y };
            const std::int32_t lineThinning = AddThinning(thinning, part.lineThinning);
            whole.lineThinning
                = whole.hasLine ? std::min(whole.lineThinning, lineThinning) : lineThinning;
            whole.hasLine = true;
            // A part that sets no colour for its lines draws them in the one current here. This
            // must come before `code` takes the part's last colour, which holds only for what
            // follows; the same goes for the thinning.
            whole.lineCode = part.lineCode >= 0 ? part.lineCode : code;
        }
        if (part.lastCode >= 0)
            code = part.lastCode;
        thinning = AddThinning(thinning, part.thinning);
        if (part.radius > 0) {
            // With the pen at (1, 0) heading along +y, a unit step's centre (0.5, 0) turns to (0,
            // 0.5) and lands at (1, 0.5), and the pen moves on to (1, 1).
            const Vector2 offset = Rotate(part.centre, direction);
            const Vector2 centre { at.x + offset.x, at.y + offset.y };
            low = { std::min(low.x, centre.x - part.radius),
                std::min(low.y, centre.y - part.radius) };
            high = { std::max(high.x, centre.x + part.radius),
                std::max(high.y, centre.y + part.radius) };
            placed_.push_back({ centre, part.radius });
            const Vector2 end = Rotate(part.end, direction);
            at = { at.x + end.x, at.y + end.y };
        }
        if (part.turn != 0) {
            // Comes after the move, since the part's end is measured from the heading it was
            // entered with. The direction is derived afresh from the summed degrees, so errors of
            // repeated rotation do not pile up.
            turn = TurnOf(turn + part.turn);
            direction = DirectionOf(turn);
        }
        return true;
    };
    const std::string_view expansion = map_.Expansion(symbol);
    std::size_t end = 0; // of the run that holds the child at `index`
    for (std::size_t index = 0; index < expansion.size();) {
        const char child = expansion[index];
        if (index >= end)
            end = runs_.End(symbol, expansion, index);
        ++index;
        if (const SymbolRole role = roles_.Of(child);
            role == SymbolRole::Push || role == SymbolRole::Pop) {
            whole.symbols = SaturatingAdd(whole.symbols, 1);
            whole.length += 1;
            if (role == SymbolRole::Push) {
                whole.hasBranch = true;
                trunks.push_back({ at, turn, direction, code, thinning });
                continue;
            }
            if (trunks.empty()) {
                // The bracket closes one opened before this subtree, so where the pen goes depends
                // on the surroundings and no summary in the subtree's own frame can tell.
                whole.balanced = false;
                break;
            }
            // Only the pen's state goes back; the lines, counts and discs of the branch stay in
            // the whole.
            at = trunks.back().at;
            turn = trunks.back().turn;
            direction = trunks.back().direction;
            code = trunks.back().code;
            thinning = trunks.back().thinning;
            trunks.pop_back();
            continue;
        }
        const GenerationMap::Resolution resolution
            = map_.Resolve(static_cast<unsigned char>(child), depth - 1);
        Summary part;
        switch (resolution.action) {
        case GenerationMap::Action::Vanish:
            continue;
        case GenerationMap::Action::Emit:
            part = OfSymbol(resolution.symbol);
            break;
        case GenerationMap::Action::Piece:
        case GenerationMap::Action::Descend:
            if (const Summary* found = Find(resolution.symbol, resolution.depth))
                part = *found;
            else
                part.balanced = false; // past kMostSummaries
            break;
        }
        // A run of a child that takes no step, as a chain of turns is: its turns add up by
        // doubling, and the rest of it is the child's once the run is counted.
        if (end - index + 1 >= kShortestRun && part.radius == 0 && part.balanced) {
            Summary run = part;
            run.symbols = SaturatingMultiply(part.symbols, end - index + 1);
            run.length = part.length * static_cast<Coordinate>(end - index + 1);
            run.lines = MultiplyLines(part.lines, end - index + 1);
            run.thinning = MultiplyThinning(part.thinning, end - index + 1);
            run.turn = 0;
            Coordinate doubled = part.turn;
            // Adds the doubled turns at the set bits of the count. For 13 turns of 30, binary
            // 1101, it takes 30, 120 and 240, which make 390 and so 30.
            for (std::uint64_t left = end - index + 1; left != 0; left >>= 1) {
                if (left & 1u)
                    run.turn = TurnOf(run.turn + doubled);
                doubled = TurnOf(doubled + doubled);
            }
            index = end;
            part = run;
        }
        if (!append(part)) {
            whole.balanced = false;
            // Hands an overflow further down up to every subtree around it, so InRange sees it at
            // the top.
            whole.inRange = part.inRange;
            break;
        }
    }
    if (!trunks.empty())
        whole.balanced = false;
    whole.lastCode = code;
    whole.thinning = thinning;
    whole.end = at;
    whole.turn = turn;
    // The centre of the discs' box, and the radius that holds every disc around it; the
    // start lies in the first disc, or is the whole walk.
    whole.centre = { (low.x + high.x) / 2, (low.y + high.y) / 2 };
    // Two unit steps in a line have discs around (0.5, 0) and (1.5, 0); their box has its centre
    // at (1, 0), and the radius becomes 0.5 + 0.5 = 1.
    Coordinate radius = 0;
    for (std::size_t i = base; i < placed_.size(); ++i) {
        const Placed& disc = placed_[i];
        radius = std::max(radius,
            std::hypot(disc.centre.x - whole.centre.x, disc.centre.y - whole.centre.y)
                + disc.radius);
    }
    whole.radius = radius;
    placed_.resize(base);
    // Far enough out the sums overflow: such a path has no place in a view.
    if (!std::isfinite(whole.end.x) || !std::isfinite(whole.end.y) || !std::isfinite(radius)) {
        // Marked unbalanced too, so that no parent merges the infinite values; inRange tells this
        // case from one of unmatched brackets.
        whole.balanced = false;
        whole.inRange = false;
    }
}

} // namespace ramivex

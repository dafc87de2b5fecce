#include "engine/internal/line_box.h"

#include "engine/branches.h"
#include "engine/internal/generation_map.h"
#include "engine/turtle.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ramivex {

namespace {

constexpr std::int32_t kDeepest = 512;
// Summaries compose at most this many symbols of expansions before the caller walks instead.
constexpr std::uint64_t kWorkLimit = std::uint64_t { 1 } << 24;
constexpr std::int64_t kReach = Turtle::PassingView::kExactReach;

// A walk relative to its start: its move, the box of all its points (start included) and of
// its lines' end points, and the heading it leaves.
struct Walked {
    bool exact = true;
    bool hasLine = false;
    Point move;
    Point low;
    Point high;
    Point lineLow;
    Point lineHigh;
    std::int32_t endSlot = Turtle::PassingView::kNoSlot;
};

Point Min(Point a, Point b)
{
    return { std::min(a.x, b.x), std::min(a.y, b.y) };
}

Point Max(Point a, Point b)
{
    return { std::max(a.x, b.x), std::max(a.y, b.y) };
}

Point Plus(Point a, Point b)
{
    return { a.x + b.x, a.y + b.y };
}

bool WithinReach(Point low, Point high)
{
    return low.x >= -kReach && low.y >= -kReach && high.x <= kReach && high.y <= kReach;
}

// Appends `part`, walked from the end of `whole`; false when the result leaves the reach.
// Every box lies within 2^40 of its start, so nothing overflows.
bool Append(Walked& whole, const Walked& part)
{
    if (part.hasLine) {
        const Point low = Plus(whole.move, part.lineLow);
        const Point high = Plus(whole.move, part.lineHigh);
        whole.lineLow = whole.hasLine ? Min(whole.lineLow, low) : low;
        whole.lineHigh = whole.hasLine ? Max(whole.lineHigh, high) : high;
        whole.hasLine = true;
    }
    whole.low = Min(whole.low, Plus(whole.move, part.low));
    whole.high = Max(whole.high, Plus(whole.move, part.high));
    whole.move = Plus(whole.move, part.move);
    whole.endSlot = part.endSlot;
    return WithinReach(whole.low, whole.high);
}

// The move and heading of the trunk at each "[" still open in a walk.
using Trunks = std::vector<std::pair<Point, std::int32_t>>;

// A Push ("[") saves the trunk of `whole`, a Pop ("]") brings it back while the boxes keep
// what the branch reached; false for a Pop without a Push in the same walk, which is then
// not exact.
bool Branch(SymbolRole bracket, Walked& whole, Trunks& trunks)
{
    if (bracket == SymbolRole::Push) {
        trunks.emplace_back(whole.move, whole.endSlot);
        return true;
    }
    if (trunks.empty())
        return false;
    whole.move = trunks.back().first;
    whole.endSlot = trunks.back().second;
    trunks.pop_back();
    return true;
}

class LineBoxSummaries {
public:
    LineBoxSummaries(const GenerationMap& map, Turtle& turtle)
        : map_(map)
        , turtle_(turtle.Passing())
    {
    }

    // The walk of `symbol` resolved at `depth` from heading `slot`; false when out of work.
    bool Of(const GenerationMap::Resolution& resolution, std::int32_t slot, Walked& walked)
    {
        switch (resolution.action) {
        case GenerationMap::Action::Vanish:
            walked = { true, false, {}, {}, {}, {}, {}, slot };
            return true;
        case GenerationMap::Action::Emit:
            walked = OfSymbol(resolution.symbol, slot);
            return true;
        case GenerationMap::Action::Piece:
        case GenerationMap::Action::Descend:
            break;
        }
        if (resolution.depth > kDeepest || slot == Turtle::PassingView::kNoSlot) {
            walked.exact = false;
            return true;
        }
        const std::uint64_t key = std::uint64_t { resolution.symbol }
            | static_cast<std::uint64_t>(resolution.depth) << 8
            | static_cast<std::uint64_t>(slot) << 20;
        if (const auto found = kept_.find(key); found != kept_.end()) {
            walked = found->second;
            return true;
        }
        const std::string_view expansion = map_.Expansion(resolution.symbol);
        work_ += expansion.size();
        if (work_ > kWorkLimit)
            return false;
        Walked whole { true, false, {}, {}, {}, {}, {}, slot };
        Trunks trunks;
        for (const char child : expansion) {
            if (const SymbolRole role = turtle_.Roles().Of(child);
                role == SymbolRole::Push || role == SymbolRole::Pop) {
                if (!Branch(role, whole, trunks)) {
                    whole.exact = false;
                    break;
                }
                continue;
            }
            Walked part;
            if (!Of(map_.Resolve(static_cast<unsigned char>(child), resolution.depth - 1),
                    whole.endSlot, part))
                return false;
            if (!part.exact || !Append(whole, part)) {
                whole.exact = false;
                break;
            }
        }
        // A subtree that leaves a state saved changes the walk beyond its end.
        if (!trunks.empty())
            whole.exact = false;
        kept_.emplace(key, whole);
        walked = whole;
        return true;
    }

private:
    Walked OfSymbol(unsigned char symbol, std::int32_t slot)
    {
        Walked walked { true, false, {}, {}, {}, {}, {}, slot };
        const SymbolRole role = turtle_.Roles()[symbol];
        switch (role) {
        case SymbolRole::Step:
        case SymbolRole::Move: {
            Point step;
            walked.exact = turtle_.StepIfExact(slot, step);
            walked.move = step;
            walked.low = Min({}, step);
            walked.high = Max({}, step);
            if (role == SymbolRole::Step) {
                walked.hasLine = true;
                walked.lineLow = walked.low;
                walked.lineHigh = walked.high;
            }
            break;
        }
        case SymbolRole::TurnLeft:
        case SymbolRole::TurnRight:
        case SymbolRole::TurnAround:
            walked.endSlot = turtle_.SlotAfter(slot, role);
            walked.exact = walked.endSlot != Turtle::PassingView::kNoSlot;
            break;
        case SymbolRole::SetColour: // the box is the same in every colour
        case SymbolRole::ScaleWidth: // and at every width
        case SymbolRole::Placeholder:
            break;
        case SymbolRole::Push:
        case SymbolRole::Pop:
            break; // Of keeps the trunks of the brackets
        }
        return walked;
    }

    const GenerationMap& map_;
    Turtle::PassingView turtle_;
    std::unordered_map<std::uint64_t, Walked> kept_;
    std::uint64_t work_ = 0;
};

} // namespace

std::optional<LineBox> ExactLineBox(const FractalJob& job, const Rewriting& rewriting)
{
    if (!rewriting.Fits())
        return LineBox {};
    const GenerationMap& map = rewriting.Map();
    // The turtle is asked only about headings and steps; it draws nothing.
    NullDrawingSurface surface;
    Turtle turtle(surface,
        { { job.x0, job.y0 }, job.displacement, job.angle, kBlack, kWhite, job.heading,
            job.roles });
    LineBoxSummaries summaries(map, turtle);
    // The whole walk, from the start point, as one composition.
    Walked whole { true, false, {}, {}, {}, {}, {}, turtle.Passing().HeadingSlot() };
    const Point start { job.x0, job.y0 };
    Trunks trunks;
    for (const char root : job.axiom) {
        if (const SymbolRole role = job.roles.Of(root);
            role == SymbolRole::Push || role == SymbolRole::Pop) {
            if (!Branch(role, whole, trunks))
                return std::nullopt;
            continue;
        }
        Walked part;
        if (!summaries.Of(
                map.Resolve(static_cast<unsigned char>(root), std::max(job.iterations, 0)),
                whole.endSlot, part))
            return std::nullopt;
        if (!part.exact || !Append(whole, part)
            || !WithinReach(Plus(start, whole.low), Plus(start, whole.high)))
            return std::nullopt;
    }
    const std::uint64_t symbols = rewriting.Length();
    if (!whole.hasLine)
        return LineBox { true, {}, {}, symbols };
    return LineBox { false, Plus(start, whole.lineLow), Plus(start, whole.lineHigh), symbols };
}

} // namespace ramivex

#include "engine/internal/subtree_summaries.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace ramivex {

namespace {

// Shorter runs are composed child by child.
constexpr std::size_t kShortestRun = 8;

} // namespace

SubtreeSummaries::SubtreeSummaries(
    const GenerationMap& map, Turtle& turtle, std::size_t memoryBudget, StopCheck* stop)
    : map_(map)
    , turtle_(turtle.Passing())
    , maxEntries_(std::max<std::size_t>(memoryBudget / kEntryBytes, 1))
    , stop_(stop)
{
}

std::uint64_t SubtreeSummaries::Key(
    unsigned char symbol, std::int32_t depth, std::int32_t slot, std::int32_t colour)
{
    // Depth below 2^10, slot below 2^13 (Turtle::kMaxCachedHeadings), colour below 2^4.
    return std::uint64_t { symbol } | static_cast<std::uint64_t>(depth) << 8
        | static_cast<std::uint64_t>(slot) << 18 | static_cast<std::uint64_t>(colour) << 31;
}

SubtreeSummaries::Answer SubtreeSummaries::Find(unsigned char symbol, std::int32_t depth,
    std::int32_t slot, std::int32_t colour, std::uint64_t allowance, Summary& summary)
{
    static_assert(kDeepest < (1 << 10) && Turtle::kMaxCachedHeadings < (1 << 13));
    if (depth < 1 || depth > kDeepest || slot == Turtle::PassingView::kNoSlot)
        return Answer::NotExact;
    workLimit_ = work_ + allowance;
    Entry entry {};
    if (!Compute(symbol, depth, slot, colour, entry))
        return stop_ && stop_->Stopped() ? Answer::Stopped : Answer::OutOfWork;
    summary = entry.summary;
    return entry.exact ? Answer::Known : Answer::NotExact;
}

bool SubtreeSummaries::Compute(
    unsigned char symbol, std::int32_t depth, std::int32_t slot, std::int32_t colour, Entry& entry)
{
    if (stop_ && !stop_->Tick())
        return false;
    const std::uint64_t key = Key(symbol, depth, slot, colour);
    if (const auto found = kept_.find(key); found != kept_.end()) {
        entry = found->second;
        return true;
    }
    const std::string_view expansion = map_.Expansion(symbol);
    if (work_ + expansion.size() > workLimit_)
        return false;
    work_ += expansion.size();
    Entry whole { true, { {}, {}, {}, slot, colour, false } };
    // The trunk's move, heading and colour at each "[" still open; its "]" brings them back,
    // while the box keeps what the branch reached.
    std::vector<Summary> branches;
    const SymbolRoles& roles = turtle_.Roles();
    for (std::size_t at = 0; at < expansion.size() && whole.exact;) {
        if (stop_ && !stop_->Tick())
            return false;
        const char child = expansion[at];
        const SymbolRole role = roles.Of(child);
        std::size_t end = at + 1;
        while (end < expansion.size() && expansion[end] == child)
            ++end;
        // A long run is scanned once per summary: a unit for a few dozen symbols.
        if (stop_ && !stop_->Tick((end - at) / 64))
            return false;
        if (end - at >= kShortestRun && role != SymbolRole::Push && role != SymbolRole::Pop) {
            const GenerationMap::Resolution resolution
                = map_.Resolve(static_cast<unsigned char>(child), depth - 1);
            if (resolution.action != GenerationMap::Action::Vanish
                && !AppendRun(whole, resolution, end - at))
                return false;
            at = end;
            continue;
        }
        ++at;
        if (role == SymbolRole::Push) {
            branches.push_back(whole.summary);
            continue;
        }
        if (role == SymbolRole::Pop) {
            if (branches.empty()) {
                whole.exact = false;
                break;
            }
            const Summary trunk = branches.back();
            branches.pop_back();
            whole.summary.move = trunk.move;
            whole.summary.endSlot = trunk.endSlot;
            whole.summary.endColour = trunk.endColour;
            continue;
        }
        const GenerationMap::Resolution resolution
            = map_.Resolve(static_cast<unsigned char>(child), depth - 1);
        if (resolution.action == GenerationMap::Action::Vanish)
            continue;
        Entry part {};
        if (!OfChild(resolution, whole.summary.endSlot, whole.summary.endColour, part))
            return false;
        if (!part.exact || !Append(whole.summary, part.summary))
            whole.exact = false;
    }
    // A subtree that leaves a state saved changes the walk beyond its end.
    if (!branches.empty())
        whole.exact = false;
    Keep(key, whole);
    entry = whole;
    return true;
}

bool SubtreeSummaries::OfChild(const GenerationMap::Resolution& resolution, std::int32_t slot,
    std::int32_t colour, Entry& part)
{
    if (resolution.action == GenerationMap::Action::Emit) {
        part = OfOneSymbol(resolution.symbol, slot, colour);
        return true;
    }
    // Resolve never goes deeper than it was asked, so this stays below kDeepest.
    return Compute(resolution.symbol, resolution.depth, slot, colour, part);
}

// The child's summaries from the states the run passes through, until a state comes again:
// from there the run repeats the cycle of parts since that state's first time.
bool SubtreeSummaries::AppendRun(
    Entry& whole, const GenerationMap::Resolution& resolution, std::uint64_t count)
{
    std::unordered_map<std::uint64_t, std::size_t> seen;
    std::vector<Summary> parts;
    std::uint64_t done = 0;
    while (done < count) {
        if (stop_ && !stop_->Tick())
            return false;
        const std::uint64_t state = static_cast<std::uint64_t>(whole.summary.endSlot) << 8
            | static_cast<std::uint64_t>(whole.summary.endColour);
        if (const auto found = seen.find(state); found != seen.end()) {
            const std::size_t first = found->second;
            const std::uint64_t period = parts.size() - first;
            Summary cycle = parts[first];
            for (std::size_t index = first + 1; index < parts.size(); ++index)
                if (!Append(cycle, parts[index])) {
                    whole.exact = false;
                    return true;
                }
            const std::uint64_t left = count - done;
            Summary repeated {};
            if (left / period > 0
                && (!Repeated(cycle, left / period, repeated)
                    || !Append(whole.summary, repeated))) {
                whole.exact = false;
                return true;
            }
            for (std::size_t index = first; index < first + left % period; ++index)
                if (!Append(whole.summary, parts[index])) {
                    whole.exact = false;
                    return true;
                }
            return true;
        }
        seen.emplace(state, parts.size());
        Entry part {};
        if (!OfChild(resolution, whole.summary.endSlot, whole.summary.endColour, part))
            return false;
        if (!part.exact || !Append(whole.summary, part.summary)) {
            whole.exact = false;
            return true;
        }
        parts.push_back(part.summary);
        ++done;
    }
    return true;
}

bool SubtreeSummaries::Repeated(const Summary& part, std::uint64_t times, Summary& repeated)
{
    // The copies' boxes are the first one moved along a line: the first and the last bound
    // them all.
    constexpr std::int64_t kReach = Turtle::PassingView::kExactReach;
    const std::uint64_t steps = times - 1;
    const auto far = [&](std::int64_t move) {
        const auto size = static_cast<std::uint64_t>(move < 0 ? -move : move);
        return size != 0 && steps > static_cast<std::uint64_t>(2 * kReach) / size;
    };
    if (far(part.move.x) || far(part.move.y))
        return false;
    const auto last = static_cast<std::int64_t>(steps);
    const Point lastStart { part.move.x * last, part.move.y * last };
    repeated = part;
    repeated.low = { std::min(part.low.x, lastStart.x + part.low.x),
        std::min(part.low.y, lastStart.y + part.low.y) };
    repeated.high = { std::max(part.high.x, lastStart.x + part.high.x),
        std::max(part.high.y, lastStart.y + part.high.y) };
    repeated.move = { lastStart.x + part.move.x, lastStart.y + part.move.y };
    return true;
}

SubtreeSummaries::Entry SubtreeSummaries::OfOneSymbol(
    unsigned char symbol, std::int32_t slot, std::int32_t colour)
{
    Entry entry { true, { {}, {}, {}, slot, colour, false } };
    Summary& summary = entry.summary;
    const SymbolRole role = turtle_.Roles()[symbol];
    switch (role) {
    case SymbolRole::Step:
    case SymbolRole::Move: {
        Point step;
        summary.draws = role == SymbolRole::Step;
        entry.exact = turtle_.StepIfExact(slot, step);
        summary.move = step;
        summary.low = { std::min<std::int64_t>(step.x, 0), std::min<std::int64_t>(step.y, 0) };
        summary.high = { std::max<std::int64_t>(step.x, 0), std::max<std::int64_t>(step.y, 0) };
        break;
    }
    case SymbolRole::TurnLeft:
    case SymbolRole::TurnRight:
    case SymbolRole::TurnAround:
        summary.endSlot = turtle_.SlotAfter(slot, role);
        entry.exact = summary.endSlot != Turtle::PassingView::kNoSlot;
        break;
    case SymbolRole::SetColour:
        if (turtle_.ColourMode())
            summary.endColour = SymbolRoles::ColourCode(static_cast<char>(symbol));
        break;
    case SymbolRole::Placeholder:
    case SymbolRole::ScaleWidth: // no width in the designed picture
        break;
    case SymbolRole::Push:
    case SymbolRole::Pop:
        break; // Compute keeps the states of the brackets
    }
    return entry;
}

bool SubtreeSummaries::Append(Summary& whole, const Summary& part)
{
    // Both boxes lie within 2^40 of their starts, so nothing here overflows.
    whole.low.x = std::min(whole.low.x, whole.move.x + part.low.x);
    whole.low.y = std::min(whole.low.y, whole.move.y + part.low.y);
    whole.high.x = std::max(whole.high.x, whole.move.x + part.high.x);
    whole.high.y = std::max(whole.high.y, whole.move.y + part.high.y);
    whole.move.x += part.move.x;
    whole.move.y += part.move.y;
    whole.endSlot = part.endSlot;
    whole.endColour = part.endColour;
    whole.draws = whole.draws || part.draws;
    // A walk that reaches beyond this cannot start anywhere where its steps are exact.
    constexpr std::int64_t kReach = Turtle::PassingView::kExactReach;
    return whole.low.x >= -kReach && whole.low.y >= -kReach && whole.high.x <= kReach
        && whole.high.y <= kReach;
}

void SubtreeSummaries::Keep(std::uint64_t key, const Entry& entry)
{
    if (kept_.size() >= maxEntries_) {
        kept_.clear();
        ++evictions_;
    }
    kept_.emplace(key, entry);
    peakEntries_ = std::max(peakEntries_, kept_.size());
}

} // namespace ramivex

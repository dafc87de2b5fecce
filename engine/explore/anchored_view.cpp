// Anchors of views: finding the subtree an address names, moving a view to the anchor that
// suits it, and the address as text.

#include "engine/explore/anchored_walk.h"
#include "engine/explore_anchor.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>

namespace ramivex {

namespace {

// Finds the deepest subtree whose disc holds `target` and has at least `least` as radius.
class AnchorFinder {
public:
    AnchorFinder(WideVector target, Coordinate least)
        : target_(target)
        , least_(least)
    {
    }

    // Whether the unit entered at `s` qualifies; kept when it is deeper than the best so far.
    bool Consider(
        const AnchorUnit& unit, const AnchorState& s, const std::vector<std::uint32_t>& address)
    {
        const PathSummaries::Summary* summary = unit.summary;
        if (!unit.subtree || summary == nullptr || !summary->balanced || !summary->hasLine
            || summary->radius < least_)
            return false;
        const WideVector centre = s.at + WideRotate(summary->centre, DirectionOf(s.heading));
        const Vector2 offset = Narrowed(target_ - centre);
        if (offset.x * offset.x + offset.y * offset.y
            > summary->radius * summary->radius * (1 + 0x1p-20L))
            return false;
        if (!found || address.size() > best.size()) {
            found = true;
            best = address;
            bestStart = s.at;
        }
        return true;
    }

    AnchorDecision Decide(
        const AnchorUnit& unit, const AnchorState& s, const std::vector<std::uint32_t>& address)
    {
        return Consider(unit, s, address) ? AnchorDecision::LookInto : AnchorDecision::Pass;
    }

    bool HandOver(const AnchorUnit&, const AnchorState&) { return true; }

    bool Symbol(const AnchorUnit&, const AnchorState&) { return true; }

    bool found = false;
    std::vector<std::uint32_t> best;
    WideVector bestStart;

private:
    WideVector target_;
    Coordinate least_;
};

// Looks for the nearest point of the drawn lines: a subtree whose disc lies farther from the
// target than the nearest point found so far is passed; the start of a subtree's first line
// and the end of its last are points of the path, which tighten the bound before it is looked
// into; a step on its own is a line.
class NearestFinder {
public:
    explicit NearestFinder(WideVector target)
        : target_(target)
    {
    }

    AnchorDecision Decide(
        const AnchorUnit& unit, const AnchorState& s, const std::vector<std::uint32_t>&)
    {
        const PathSummaries::Summary* summary = unit.summary;
        if (summary == nullptr || !summary->balanced)
            return AnchorDecision::LookInto;
        if (!summary->hasLine)
            return AnchorDecision::Pass;
        const Direction heading = DirectionOf(s.heading);
        const Vector2 centre = Narrowed(s.at + WideRotate(summary->centre, heading) - target_);
        const Coordinate reach = summary->radius * (1 + 0x1p-30L);
        if (nearest.found && std::hypot(centre.x, centre.y) - reach > nearest.distance)
            return AnchorDecision::Pass;
        Consider(Narrowed(s.at + WideRotate(summary->firstLine, heading) - target_));
        Consider(Narrowed(s.at + WideRotate(summary->lastLine, heading) - target_));
        return AnchorDecision::LookInto;
    }

    bool HandOver(const AnchorUnit&, const AnchorState&) { return true; }

    bool Symbol(const AnchorUnit& unit, const AnchorState& s)
    {
        if (role(unit) != SymbolRole::Step)
            return true;
        // The segment from a to a + d, relative to the target: its point nearest to (0, 0).
        const Vector2 a = Narrowed(s.at - target_);
        const Direction d = DirectionOf(s.heading);
        const Vector2 step { d.cos, -d.sin };
        const Coordinate along = std::clamp<Coordinate>(-(a.x * step.x + a.y * step.y), 0, 1);
        Consider({ a.x + along * step.x, a.y + along * step.y });
        return true;
    }

    std::function<SymbolRole(const AnchorUnit&)> role;
    NearestPoint nearest;

private:
    // A point of the path, relative to the target.
    void Consider(Vector2 offset)
    {
        const Coordinate distance = std::hypot(offset.x, offset.y);
        if (!nearest.found || distance < nearest.distance)
            nearest = { true, Narrowed(target_ + Widened(offset)), distance };
    }

    WideVector target_;
};

} // namespace

NearestPoint NearestAnchoredLinePoint(
    const FractalJob& job, const Rewriting& rewriting, const ViewAnchor& anchor, Vector2 target)
{
    if (!rewriting.Fits() || anchor.address.size() > kMostAnchorLevels)
        return {};
    const GenerationMap& map = rewriting.Map();
    PathSummaries summaries(map, job.angle, job.drawColour == job.backColour, job.roles);
    NearestFinder finder(Widened(target));
    AnchoredWalk<NearestFinder> walk(map, summaries, job, finder);
    finder.role = [&walk](const AnchorUnit& unit) { return walk.Role(unit); };
    // The anchor first: near the target, it bounds the search of the rest tightly.
    if (!walk.Resolve(anchor) || !walk.WalkAnchor() || !walk.Walk())
        return {};
    return finder.nearest;
}

std::optional<AnchorSubtree> FindAnchor(
    const FractalJob& job, const Rewriting& rewriting, const ViewAnchor& anchor)
{
    if (!rewriting.Fits() || anchor.address.empty() || anchor.address.size() > kMostAnchorLevels)
        return std::nullopt;
    const GenerationMap& map = rewriting.Map();
    PathSummaries summaries(map, job.angle, job.drawColour == job.backColour, job.roles);
    AnchorFinder none({}, 0);
    AnchoredWalk<AnchorFinder> walk(map, summaries, job, none);
    if (!walk.Resolve(anchor))
        return std::nullopt;
    const AnchorUnit& unit = walk.Anchor();
    const WideVector start = WideVector {} - walk.PathStart();
    return AnchorSubtree { unit.symbol, unit.depth, walk.AnchorEntry().heading,
        unit.summary->radius, Narrowed(start) };
}

bool Reanchor(
    const FractalJob& job, const Rewriting& rewriting, ViewAnchor& anchor, ExploreView& view)
{
    if (!rewriting.Fits() || anchor.address.size() > kMostAnchorLevels)
        return false;
    const GenerationMap& map = rewriting.Map();
    PathSummaries summaries(map, job.angle, job.drawColour == job.backColour, job.roles);
    const Coordinate width = static_cast<Coordinate>(view.width) / view.scale;
    const Coordinate height = static_cast<Coordinate>(view.height) / view.scale;
    const WideVector origin = Widened(view.origin);
    const WideVector target = origin + Widened({ width / 2, height / 2 });
    AnchorFinder finder(target, std::max(width, height));
    AnchoredWalk<AnchorFinder> walk(map, summaries, job, finder);
    if (!walk.Resolve(anchor))
        return false;
    std::vector<std::uint32_t> address;
    for (std::size_t k = 0; k < walk.Levels(); ++k) {
        address.push_back(anchor.address[k]);
        finder.Consider(walk.ChainUnit(k), walk.ChainEntry(k), address);
    }
    if (!walk.Walk())
        return false;
    if (!finder.found) {
        anchor.address.clear();
        view.origin = Narrowed(origin - walk.PathStart());
        return true;
    }
    anchor.address = finder.best;
    view.origin = Narrowed(origin - finder.bestStart);
    return true;
}

ExploreView AnchoredZoomedView(
    const ExploreView& whole, Coordinate zoom, Coordinate offsetX, Coordinate offsetY)
{
    ExploreView view = whole;
    view.scale = whole.scale * zoom;
    view.origin = { offsetX * whole.width / whole.scale
            - static_cast<Coordinate>(whole.width) / 2 / view.scale,
        offsetY * whole.height / whole.scale
            - static_cast<Coordinate>(whole.height) / 2 / view.scale };
    return view;
}

Vector2 AnchoredCentre(const ExploreView& whole, const ExploreView& view)
{
    const Coordinate x = view.origin.x + static_cast<Coordinate>(view.width) / 2 / view.scale;
    const Coordinate y = view.origin.y + static_cast<Coordinate>(view.height) / 2 / view.scale;
    return { x * whole.scale / whole.width, y * whole.scale / whole.height };
}

std::string AnchorText(const ViewAnchor& anchor)
{
    std::string text;
    for (const std::uint32_t index : anchor.address) {
        if (!text.empty())
            text += '.';
        text += std::to_string(index);
    }
    return text;
}

std::optional<ViewAnchor> ConvertAnchor(std::string_view text)
{
    ViewAnchor anchor;
    std::size_t at = 0;
    while (true) {
        if (anchor.address.size() == kMostAnchorLevels || at >= text.size() || text[at] < '0'
            || text[at] > '9')
            return std::nullopt;
        std::uint32_t index = 0;
        const auto [end, error]
            = std::from_chars(text.data() + at, text.data() + text.size(), index);
        if (error != std::errc {})
            return std::nullopt;
        anchor.address.push_back(index);
        at = static_cast<std::size_t>(end - text.data());
        if (at == text.size())
            return anchor;
        if (text[at] != '.')
            return std::nullopt;
        ++at;
    }
}

} // namespace ramivex

#pragma once

// The walk of a path in the frame of an anchor subtree (engine/explore_anchor.h): every
// subtree the walk meets is placed relative to the anchor's start, along the path from the
// anchor, in 113-bit sums. A visitor decides for each subtree whether it is passed, handed
// over whole (to a walk in long double of its own frame) or looked into.

#include "engine/explore/path_walk.h"
#include "engine/explore_anchor.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ramivex {

__extension__ typedef __float128 Wide;

struct WideVector {
    Wide x = 0;
    Wide y = 0;
};

inline WideVector operator+(WideVector a, WideVector b)
{
    return { a.x + b.x, a.y + b.y };
}

inline WideVector operator-(WideVector a, WideVector b)
{
    return { a.x - b.x, a.y - b.y };
}

inline WideVector Widened(Vector2 v)
{
    return { v.x, v.y };
}

inline Vector2 Narrowed(WideVector v)
{
    return { static_cast<Coordinate>(v.x), static_cast<Coordinate>(v.y) };
}

// `v` turned by the heading of `d`, as Rotate, in 113 bits.
inline WideVector WideRotate(Vector2 v, const Direction& d)
{
    const Wide x = v.x;
    const Wide y = v.y;
    const Wide c = d.cos;
    const Wide s = d.sin;
    return { x * c + y * s, y * c - x * s };
}

// Where the walk is: a point relative to the anchor's start, the designed heading, the colour
// and the "!" in force; and, for the colours along the path and by depth, how many lines the
// path draws before this point (from the path's start, saturating) and how many "[" are open.
struct AnchorState {
    WideVector at;
    double heading = 0;
    std::int8_t code = -1;
    std::int32_t thinning = 0;
    LineCount line = 0;
    std::size_t nesting = 0;
};

// One thing the walk meets: a subtree, or a symbol on its own.
struct AnchorUnit {
    bool subtree = false;
    unsigned char symbol = 0;
    std::int32_t depth = 0;
    const PathSummaries::Summary* summary = nullptr; // of a subtree, where it has one
    std::uint32_t index = 0; // in the expansion (or axiom) it belongs to
};

enum class AnchorDecision { Pass, HandOver, LookInto };

// Visitor: AnchorDecision Decide(const AnchorUnit&, const AnchorState&, address),
// bool HandOver(const AnchorUnit&, const AnchorState&) (false stops), and
// bool Symbol(const AnchorUnit&, const AnchorState&) for symbols on their own that step,
// move, turn or colour (false stops). The address is that of the unit.
template <class Visitor> class AnchoredWalk {
public:
    AnchoredWalk(
        const GenerationMap& map, PathSummaries& summaries, const FractalJob& job, Visitor& visitor)
        : map_(map)
        , summaries_(summaries)
        , job_(job)
        , visitor_(visitor)
        , colourMode_(job.drawColour == job.backColour)
    {
    }

    // Resolves `anchor`: false when it names no subtree that can anchor a view. Then Walk may
    // be called, once.
    bool Resolve(const ViewAnchor& anchor)
    {
        address_ = anchor.address;
        levels_.clear();
        std::vector<AnchorUnit> elements = Roots();
        AnchorState state { {}, job_.heading, -1 };
        for (std::size_t k = 0; k < address_.size(); ++k) {
            Level level;
            level.elements = std::move(elements);
            // The element of the address's index: children that vanish have none.
            const auto found = std::find_if(level.elements.begin(), level.elements.end(),
                [&](const AnchorUnit& unit) { return unit.index == address_[k]; });
            if (found == level.elements.end())
                return false;
            const auto at = static_cast<std::uint32_t>(found - level.elements.begin());
            level.chain = at;
            // Headings and colours forwards from the level's start; offsets from it too,
            // for where the level's beginning holds brackets.
            std::vector<AnchorState> open;
            AnchorState s = state;
            for (std::uint32_t i = 0; i < at; ++i) {
                const AnchorUnit& unit = level.elements[i];
                if (unit.subtree && (unit.summary == nullptr || !unit.summary->balanced))
                    return false;
                if (!unit.subtree && Role(unit) == SymbolRole::Pop && open.empty())
                    return false;
                if (!unit.subtree
                    && (Role(unit) == SymbolRole::Push || Role(unit) == SymbolRole::Pop))
                    level.brackets = true;
                level.starts.push_back(s);
                s = After(unit, s, open);
            }
            level.starts.push_back(s);
            level.open = std::move(open);
            const AnchorUnit& chain = level.elements[at];
            if (!chain.subtree || chain.summary == nullptr || !chain.summary->balanced)
                return false;
            state = s;
            state.at = {};
            elements = Children(chain);
            levels_.push_back(std::move(level));
        }
        if (address_.empty()) {
            anchor_ = {};
            rootElements_ = std::move(elements);
        } else {
            anchor_ = levels_.back().elements[levels_.back().chain];
        }
        anchorState_ = state;
        Place();
        return true;
    }

    // The anchor's unit and the state it is entered with (the path's start for no address).
    const AnchorUnit& Anchor() const { return anchor_; }

    const AnchorState& AnchorEntry() const { return anchorState_; }

    // Walks the whole path in order; false when the visitor stopped it.
    bool Walk()
    {
        stack_.clear();
        path_.clear();
        if (address_.empty()) {
            AnchorState s = anchorState_;
            for (const AnchorUnit& unit : rootElements_) {
                path_.push_back(unit.index);
                if (!Visit(unit, s, false, {}))
                    return false;
                path_.pop_back();
                s = After(unit, s, stack_);
            }
            return true;
        }
        // Before the anchor, level by level from the top.
        for (std::size_t k = 0; k < levels_.size(); ++k) {
            const Level& level = levels_[k];
            path_.assign(address_.begin(), address_.begin() + static_cast<std::ptrdiff_t>(k));
            for (std::uint32_t i = 0; i < level.chain; ++i) {
                path_.push_back(level.elements[i].index);
                if (!Visit(level.elements[i], level.placed[i], true, level.placed[i + 1].at))
                    return false;
                path_.pop_back();
            }
        }
        // The anchor, then what follows it, level by level from the bottom.
        for (const Level& level : levels_)
            for (const AnchorState& open : level.placedOpen)
                stack_.push_back(open);
        path_ = address_;
        AnchorState s = anchorState_;
        if (!Visit(anchor_, s, false, {}))
            return false;
        s = After(anchor_, s, stack_);
        for (std::size_t k = levels_.size(); k-- > 0;) {
            const Level& level = levels_[k];
            path_.assign(address_.begin(), address_.begin() + static_cast<std::ptrdiff_t>(k));
            for (std::size_t i = level.chain + 1; i < level.elements.size(); ++i) {
                path_.push_back(level.elements[i].index);
                if (!Visit(level.elements[i], s, false, {}))
                    return false;
                path_.pop_back();
                s = After(level.elements[i], s, stack_);
            }
        }
        return true;
    }

    // Walks the anchor's subtree alone (nothing for the path's start); false when the visitor
    // stopped it. For a search that is best begun near the anchor.
    bool WalkAnchor()
    {
        stack_.clear();
        path_ = address_;
        return address_.empty() || Visit(anchor_, anchorState_, false, {});
    }

    // The subtrees above the anchor, from the axiom's root down: the k-th of them with the
    // state it is entered with, relative to the anchor.
    std::size_t Levels() const { return levels_.size(); }

    const AnchorUnit& ChainUnit(std::size_t k) const
    {
        return levels_[k].elements[levels_[k].chain];
    }

    const AnchorState& ChainEntry(std::size_t k) const
    {
        return levels_[k].placed[levels_[k].chain];
    }

    // Where the path's start lies relative to the anchor's start.
    WideVector PathStart() const
    {
        return levels_.empty() ? WideVector {} : levels_[0].placed[0].at;
    }

    SymbolRole Role(const AnchorUnit& unit) const
    {
        return job_.roles.Of(static_cast<char>(unit.symbol));
    }

    // The state after `unit` entered at `s`; brackets save into and restore from `stack`.
    AnchorState After(const AnchorUnit& unit, AnchorState s, std::vector<AnchorState>& stack) const
    {
        if (unit.subtree) {
            const PathSummaries::Summary* summary = unit.summary;
            if (summary == nullptr)
                return s;
            s.at = s.at + WideRotate(summary->end, DirectionOf(s.heading));
            if (summary->turn != 0) {
                Coordinate turned = s.heading + summary->turn;
                if (turned > 360)
                    turned -= 360;
                s.heading = static_cast<double>(turned);
            }
            if (summary->lastCode >= 0)
                s.code = summary->lastCode;
            s.thinning = AddThinning(s.thinning, summary->thinning);
            s.line = AddedLines(s.line, summary->lines);
            return s;
        }
        const SymbolRole role = Role(unit);
        switch (role) {
        case SymbolRole::Step:
        case SymbolRole::Move: {
            const Direction d = DirectionOf(s.heading);
            s.at = s.at + WideVector { d.cos, -d.sin };
            if (role == SymbolRole::Step)
                s.line = AddedLines(s.line, 1);
            break;
        }
        case SymbolRole::TurnLeft:
        case SymbolRole::TurnRight:
        case SymbolRole::TurnAround:
            s.heading = TurnedHeading(s.heading, job_.angle, role);
            break;
        case SymbolRole::Push:
            stack.push_back(s);
            ++s.nesting;
            break;
        case SymbolRole::Pop:
            // A "]" brings back the place, not the lines drawn.
            if (!stack.empty()) {
                const LineCount line = s.line;
                s = stack.back();
                s.line = line;
                stack.pop_back();
            }
            break;
        case SymbolRole::SetColour:
            if (colourMode_)
                s.code = SymbolRoles::ColourCode(static_cast<char>(unit.symbol));
            break;
        case SymbolRole::ScaleWidth:
            s.thinning = AddThinning(s.thinning, 1);
            break;
        case SymbolRole::Placeholder:
            break;
        }
        return s;
    }

    // What one step of `unit` moves when entered at `heading` (nothing for a bracket).
    WideVector Displacement(const AnchorUnit& unit, double heading) const
    {
        std::vector<AnchorState> none;
        return After(unit, { {}, heading, -1 }, none).at;
    }

private:
    static LineCount AddedLines(LineCount lines, LineCount more)
    {
        LineCount sum = 0;
        return __builtin_add_overflow(lines, more, &sum) ? kMostLines : sum;
    }

    struct Level {
        std::vector<AnchorUnit> elements;
        std::uint32_t chain = 0; // the element of the address's index
        // Forwards from the level's start, for the elements up to the chain's and that one.
        std::vector<AnchorState> starts;
        std::vector<AnchorState> open; // brackets open at the chain's element, forwards
        bool brackets = false;
        // Placed relative to the anchor: the elements up to the chain's and that one.
        std::vector<AnchorState> placed;
        std::vector<AnchorState> placedOpen;
    };

    std::vector<AnchorUnit> Roots() const
    {
        std::vector<AnchorUnit> units;
        for (std::size_t i = 0; i < job_.axiom.size(); ++i)
            Add(units, static_cast<unsigned char>(job_.axiom[i]), std::max(job_.iterations, 0),
                static_cast<std::uint32_t>(i));
        return units;
    }

    std::vector<AnchorUnit> Children(const AnchorUnit& unit) const
    {
        std::vector<AnchorUnit> units;
        const std::string_view expansion = map_.Expansion(unit.symbol);
        for (std::size_t i = 0; i < expansion.size(); ++i)
            Add(units, static_cast<unsigned char>(expansion[i]), unit.depth - 1,
                static_cast<std::uint32_t>(i));
        return units;
    }

    void Add(std::vector<AnchorUnit>& units, unsigned char symbol, std::int32_t depth,
        std::uint32_t index) const
    {
        const GenerationMap::Resolution resolution = map_.Resolve(symbol, depth);
        switch (resolution.action) {
        case GenerationMap::Action::Vanish:
            return;
        case GenerationMap::Action::Emit:
            units.push_back({ false, resolution.symbol, 0, nullptr, index });
            return;
        case GenerationMap::Action::Piece:
        case GenerationMap::Action::Descend:
            units.push_back({ true, resolution.symbol, resolution.depth,
                summaries_.Find(resolution.symbol, resolution.depth), index });
            return;
        }
    }

    // Places every level's elements before the chain relative to the anchor, from the bottom
    // up: backwards from the chain's start by the displacements between, or, where the
    // level's beginning holds brackets, by the offsets from the level's start.
    void Place()
    {
        WideVector chainStart {};
        for (std::size_t k = levels_.size(); k-- > 0;) {
            Level& level = levels_[k];
            const std::uint32_t at = level.chain;
            level.placed = level.starts;
            const WideVector chainOffset = level.starts[at].at;
            level.placed[at].at = chainStart;
            if (level.brackets) {
                for (std::uint32_t i = 0; i < at; ++i)
                    level.placed[i].at = chainStart - (chainOffset - level.starts[i].at);
            } else {
                WideVector p = chainStart;
                for (std::uint32_t i = at; i-- > 0;) {
                    p = p - Displacement(level.elements[i], level.starts[i].heading);
                    level.placed[i].at = p;
                }
            }
            level.placedOpen = level.open;
            for (AnchorState& open : level.placedOpen)
                open.at = chainStart - (chainOffset - open.at);
            chainStart = level.placed[0].at;
        }
    }

    // Visits `unit` entered at `s`: `backwards` when it is placed from its end `end`, which
    // its children are placed from too.
    bool Visit(const AnchorUnit& unit, const AnchorState& s, bool backwards, WideVector end)
    {
        if (!unit.subtree) {
            const SymbolRole role = Role(unit);
            if (role == SymbolRole::Push || role == SymbolRole::Pop)
                return true;
            return visitor_.Symbol(unit, s);
        }
        switch (visitor_.Decide(unit, s, path_)) {
        case AnchorDecision::Pass:
            return true;
        case AnchorDecision::HandOver:
            return visitor_.HandOver(unit, s);
        case AnchorDecision::LookInto:
            break;
        }
        const std::vector<AnchorUnit> children = Children(unit);
        const bool placedFromEnd = backwards && unit.summary != nullptr && unit.summary->balanced;
        if (!placedFromEnd) {
            AnchorState at = s;
            for (const AnchorUnit& child : children) {
                path_.push_back(child.index);
                if (!Visit(child, at, false, {}))
                    return false;
                path_.pop_back();
                at = After(child, at, stack_);
            }
            return true;
        }
        // Headings and offsets forwards, points backwards from the end where no bracket is
        // in the way.
        std::vector<AnchorState> starts;
        std::vector<AnchorState> local;
        bool brackets = false;
        AnchorState at = s;
        at.at = {};
        for (const AnchorUnit& child : children) {
            starts.push_back(at);
            if (!child.subtree
                && (Role(child) == SymbolRole::Push || Role(child) == SymbolRole::Pop))
                brackets = true;
            at = After(child, at, local);
        }
        starts.push_back(at);
        const WideVector whole = at.at;
        if (brackets) {
            for (AnchorState& start : starts)
                start.at = end - (whole - start.at);
        } else {
            WideVector p = end;
            starts.back().at = end;
            for (std::size_t i = children.size(); i-- > 0;) {
                p = p - Displacement(children[i], starts[i].heading);
                starts[i].at = p;
            }
        }
        for (std::size_t i = 0; i < children.size(); ++i) {
            path_.push_back(children[i].index);
            if (!Visit(children[i], starts[i], true, starts[i + 1].at))
                return false;
            path_.pop_back();
        }
        return true;
    }

    const GenerationMap& map_;
    PathSummaries& summaries_;
    const FractalJob& job_;
    Visitor& visitor_;
    bool colourMode_;

    std::vector<std::uint32_t> address_;
    std::vector<Level> levels_;
    std::vector<AnchorUnit> rootElements_; // for the empty address
    AnchorUnit anchor_;
    AnchorState anchorState_;
    std::vector<AnchorState> stack_;
    std::vector<std::uint32_t> path_;
};

} // namespace ramivex

namespace ramivex {

// Subtrees whose disc is at least this many pixels across are placed in 113 bits and looked
// into by the anchored walk; smaller ones are handed to the view walk in their own frame,
// where long double places their lines within 2^-24 of a pixel.
inline constexpr Coordinate kHandOverPixels = 0x1p40L;

// The drawing of an anchored view: `Inner` is the view walk, which draws each subtree handed
// over and each symbol on its own, after Place(origin, heading, code, thinning, line, nesting)
// put it at that unit's start with the view's origin relative to it. Lines are at most `lineWidth`
// pixels wide (1 for thin lines).
template <class Inner> class AnchoredDrawing {
public:
    AnchoredDrawing(
        const GenerationMap& map, Inner& inner, const ExploreView& view, double lineWidth)
        : map_(map)
        , inner_(inner)
        , view_(view)
        , origin_(Widened(view.origin))
        , halfWidth_(std::max(lineWidth, 1.0) / 2)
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
        const WideVector centre = s.at + WideRotate(summary->centre, DirectionOf(s.heading));
        const Vector2 offset = Narrowed(centre - origin_);
        const Coordinate x = offset.x * view_.scale;
        const Coordinate y = offset.y * view_.scale;
        const Coordinate radius = summary->radius * view_.scale;
        // As the view walk's test, with room for the rounding of the summaries and for the
        // widest line.
        const Coordinate reach = radius * (1 + 0x1p-30L) + 1 + halfWidth_;
        if (x + reach < 0 || x - reach > view_.width || y + reach < 0 || y - reach > view_.height)
            return AnchorDecision::Pass;
        return radius < kHandOverPixels ? AnchorDecision::HandOver : AnchorDecision::LookInto;
    }

    bool HandOver(const AnchorUnit& unit, const AnchorState& s)
    {
        inner_.Place(Narrowed(origin_ - s.at), s.heading, s.code, s.thinning, s.line, s.nesting);
        return Explore(map_, inner_, unit.symbol, unit.depth) != GenerationMap::Enter::Stop;
    }

    bool Symbol(const AnchorUnit& unit, const AnchorState& s)
    {
        inner_.Place(Narrowed(origin_ - s.at), s.heading, s.code, s.thinning, s.line, s.nesting);
        return inner_.Symbols(&detail::kSymbolBytes[unit.symbol], 1);
    }

private:
    const GenerationMap& map_;
    Inner& inner_;
    ExploreView view_;
    WideVector origin_;
    Coordinate halfWidth_;
};

} // namespace ramivex

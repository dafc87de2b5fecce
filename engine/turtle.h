#pragma once

#include "engine/branches.h"
#include "engine/colour.h"
#include "engine/drawing_surface.h"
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

// The heading after the turn `turn` ("+" or "-") from `degrees`, as every walk turns: "+"
// gives degrees - angle plus 360 when that falls below -360, "-" gives degrees + angle less
// 360 when that passes 360.
double TurnedHeading(double degrees, double angle, char turn);

// The heading after a turn of the role `turn`, TurnLeft, TurnRight or TurnAround: turning
// around is the turn "-" by 180 degrees.
inline double TurnedHeading(double degrees, double angle, SymbolRole turn)
{
    if (turn == SymbolRole::TurnAround)
        return TurnedHeading(degrees, 180.0, '-');
    return TurnedHeading(degrees, angle, TurnsRight(turn) ? '+' : '-');
}

// Everything a walk starts from besides the symbols.
struct TurtleSettings {
    Point start;
    std::int32_t displacement = 0; // D, the step length in pixels
    double angle = 0.0; // degrees
    Colour drawColour = kBlack;
    Colour backColour = kBlack; // equal colours mean colour mode
    double heading = 0.0; // degrees, the heading of the first step
    SymbolRoles roles = SymbolRoles::Default(); // what each symbol does
};

// A walk over a surface, one symbol at a time, each as its role in the settings' roles says
// (the default ones are the alphabet's): a Step ("F") draws a step, a Move ("G") moves a
// step, TurnRight ("+") turns clockwise on screen (the heading falls by the angle), TurnLeft
// ("-") the other way, a SetColour (a digit) chooses a palette colour in colour mode and does
// nothing otherwise; Push ("[") saves the position, the heading and the pen colour, and Pop
// ("]") restores what its Push saved and moves the pen there without drawing (a Pop with
// nothing saved does nothing); a Placeholder does nothing.
//
// A step from (x, y) at heading h goes to the nearest integers, halfway cases to the even one,
// of cos(r) * D + x and y - sin(r) * D, with r = h / 360 * 2 * pi evaluated in that order in
// double precision: the product is formed first and then added, and every step rounds, so a
// rounding carries into the next step. A "+" makes the heading h - angle and adds 360 only
// when that falls below -360; a "-" makes it h + angle and subtracts 360 only when that
// passes 360; the heading is never normalised otherwise.
//
// The position is held in 64 bits; x and y enter the sums as doubles, exact up to 2^53 pixels
// from the corner. A step that would end more than 2^62 pixels from the corner along either
// axis stops the walk: it is not drawn, and every later symbol is ignored.
//
// The products cos(r) * D and sin(r) * D are cached per heading value, at most
// kMaxCachedHeadings of them, and turns follow cached links; every step still adds and
// rounds, so the points are exactly those of the formula. docs/engine.md explains the fast
// step and why it is the formula's.
class Turtle {
public:
    static constexpr std::size_t kMaxCachedHeadings = 4096;

    // Sets pen width 1, the first pen colour (lime in colour mode, else the drawing colour),
    // and moves the pen to the start point with the settings' heading. Does not clear the
    // surface.
    Turtle(DrawingSurface& surface, const TurtleSettings& settings);
    Turtle(const Turtle&) = delete;
    Turtle& operator=(const Turtle&) = delete;

    // The common symbols are told apart by tests in turn, which the processor predicts from
    // the symbols before: a fractal's symbols follow patterns that such tests learn better
    // than a jump through a table, one guess among all its targets. With the default roles
    // the tests compare the symbol with the bytes of their roles, known when compiling;
    // otherwise its role, looked up first.
    void Walk(char symbol)
    {
        if (defaultRoles_)
            WalkAs<true>(symbol);
        else
            WalkAs<false>(symbol);
    }

    void Walk(const char* symbols, std::size_t count)
    {
        if (defaultRoles_) {
            for (std::size_t i = 0; i < count; ++i)
                WalkAs<true>(symbols[i]);
        } else {
            for (std::size_t i = 0; i < count; ++i)
                WalkAs<false>(symbols[i]);
        }
    }

    void Walk(std::string_view symbols) { Walk(symbols.data(), symbols.size()); }

    // Where the turtle stands: the end of its last step, or where the walk stopped.
    Point Position() const { return at_; }

    // The heading in degrees, 0 pointing right, growing counter-clockwise on screen.
    double Heading() const { return headings_[static_cast<std::size_t>(heading_)].degrees; }

    Colour PenColour() const { return penColour_; }

    // True once a step would have left the range of +-2^62 pixels.
    bool Stopped() const { return stopped_; }

    // Makes room for `nesting` saved states, so that a walk nested no deeper allocates
    // nothing on its way; throws std::bad_alloc when the memory is not there.
    void ReserveBranches(std::uint64_t nesting) { branches_.Reserve(nesting); }

    // Forgets the turtle's saved states and exchanges their room with `room`: a walk borrows
    // the room its rewriting state reserved.
    void SwapRoom(BranchRoom& room) noexcept { branches_.SwapRoom(room); }

    // The states saved by "[" and not yet taken back by a "]" (once the walk has stopped, a
    // "]" takes its state back without restoring it).
    std::size_t BranchDepth() const { return branches_.Depth(); }

    // The turtle as a walk that passes over whole stretches of symbols without walking them
    // sees it (see SubtreeSummaries).
    class PassingView;
    PassingView Passing();

private:
    // The slot of a heading that has none, and the colour code of the first pen colour (the
    // digits are the codes 0 to 9).
    static constexpr std::int32_t kNoSlot = 0;
    static constexpr std::int32_t kFirstColour = 10;

    // A heading value with the step it makes and, once known, the headings the two turns
    // lead to.
    struct HeadingState {
        double dx; // cos(r) * D
        double dy; // sin(r) * D
        // Below this distance from the corner along both axes a step may round the exact sum
        // (see Step); 0 when it never may.
        double exactBelow;
        double degrees;
        // The slots after "-", after "+" and after turning around, kUnknown until the turn
        // was made once.
        std::array<std::int32_t, 3> after;
    };

    // The sides of the turns: kPlus turns right ("+"), kMinus left ("-"), kAround turns
    // around ("|"), as kMinus turns with an angle of 180 degrees.
    static constexpr std::size_t kMinus = 0;
    static constexpr std::size_t kPlus = 1;
    static constexpr std::size_t kAround = 2;

    // The side of a turn of the role `turn`.
    static constexpr std::size_t SideOf(SymbolRole turn)
    {
        return turn == SymbolRole::TurnAround ? kAround : TurnsRight(turn) ? kPlus : kMinus;
    }

    static constexpr std::int32_t kUnknown = -1;
    // The slot of a heading that did not fit into the cache; its turns are never linked.
    static constexpr std::int32_t kUncached = 0;
    // Adding 1.5 * 2^52 to a number below 2^51 leaves no fraction bits: the sum is the number
    // rounded to an integer, halfway cases to the even one, plus the bias.
    static constexpr double kBias = 6755399441055744.0;
    // Positions are held biased exactly up to this distance from the corner, 2^50.
    static constexpr double kNear = 1125899906842624.0;

    // A step by the formula: nx = round(fl(cos(r) * D + x)), ny = round(fl(y - sin(r) * D)).
    // Within the heading's `exactBelow` of the corner the biased position rounds the exact
    // sum in one addition, which gives the same integers there (docs/engine.md); elsewhere
    // the step goes by the formula itself.
    template <bool draw> void Step()
    {
        const HeadingState& state = headings_[static_cast<std::size_t>(heading_)];
        const double xFromCorner = std::fabs(xb_ - kBias);
        const double yFromCorner = std::fabs(yb_ - kBias);
        // False far out, and for the NaN that the biased position holds once stopped.
        if ((xFromCorner < yFromCorner ? yFromCorner : xFromCorner) < state.exactBelow) [[likely]] {
            xb_ += state.dx;
            yb_ -= state.dy;
            const Point from = at_;
            at_ = { static_cast<std::int64_t>(xb_ - kBias),
                static_cast<std::int64_t>(yb_ - kBias) };
            // The position is stored before the call, so nothing needs keeping across it.
            if constexpr (draw)
                surface_.Line(from, at_);
            else
                Move();
        } else {
            StepByFormula(state, draw);
        }
    }

    struct ExactStep {
        bool exact;
        Point step;
    };

    std::int32_t SlotAfter(std::int32_t slot, SymbolRole turn);
    void Jump(Point to, std::int32_t slot, std::int32_t colourCode);

    static constexpr SymbolRoles kDefaultRoles = SymbolRoles::Default();
    // The roles WalkAs tells apart itself have one byte each in the default roles.
    static_assert(kDefaultRoles.Count(SymbolRole::Step) == 1
        && kDefaultRoles.Count(SymbolRole::TurnLeft) == 1
        && kDefaultRoles.Count(SymbolRole::TurnRight) == 1
        && kDefaultRoles.Count(SymbolRole::Push) == 1 && kDefaultRoles.Count(SymbolRole::Pop) == 1);

    template <bool defaultRoles> void WalkAs(char symbol)
    {
        if constexpr (defaultRoles) {
            constexpr int kStep = kDefaultRoles.FirstByte(SymbolRole::Step);
            constexpr int kRight = kDefaultRoles.FirstByte(SymbolRole::TurnRight);
            constexpr int kLeft = kDefaultRoles.FirstByte(SymbolRole::TurnLeft);
            constexpr int kPush = kDefaultRoles.FirstByte(SymbolRole::Push);
            constexpr int kPop = kDefaultRoles.FirstByte(SymbolRole::Pop);
            const int byte = static_cast<unsigned char>(symbol);
            if (byte == kStep) [[likely]] {
                Step<true>();
            } else if ((byte == kRight) | (byte == kLeft)) {
                // One way for both turns, the side chosen without a branch: the two are
                // equally hard to predict in a fractal.
                Turn(byte == kRight ? kPlus : kMinus);
            } else if (byte == kPush) {
                Save();
            } else if (byte == kPop) {
                Restore();
            } else {
                WalkOther(kDefaultRoles.Of(symbol), symbol);
            }
        } else {
            const SymbolRole role = roles_.Of(symbol);
            if (role == SymbolRole::Step) [[likely]] {
                Step<true>();
            } else if (IsTurn(role)) {
                Turn(TurnsRight(role) ? kPlus : kMinus);
            } else if (role == SymbolRole::Push) {
                Save();
            } else if (role == SymbolRole::Pop) {
                Restore();
            } else {
                WalkOther(role, symbol);
            }
        }
    }

    // The turn to `side`, by the link the heading holds, or worked out the first time.
    void Turn(std::size_t side)
    {
        const std::int32_t next = headings_[static_cast<std::size_t>(heading_)].after[side];
        heading_ = next != kUnknown ? next : TurnFirst(side);
    }

    // The roles that WalkAs does not tell apart itself.
    void WalkOther(SymbolRole role, char symbol)
    {
        switch (role) {
        case SymbolRole::Move:
            Step<false>();
            break;
        case SymbolRole::SetColour:
            if (colourMode_)
                ChooseColour(SymbolRoles::ColourCode(symbol));
            break;
        case SymbolRole::TurnAround:
            Turn(kAround);
            break;
        case SymbolRole::Placeholder:
        case SymbolRole::ScaleWidth: // the designed picture draws every line one pixel wide
            break;
        case SymbolRole::Step:
        case SymbolRole::TurnLeft:
        case SymbolRole::TurnRight:
        case SymbolRole::Push:
        case SymbolRole::Pop:
            break; // told apart by WalkAs
        }
    }

    // Only a heading without a slot needs its value saved, and that heading is the one the
    // uncached slot holds. A "[" saves also once the walk has stopped, so that its "]" finds
    // it: what "]" takes off the stack is then forgotten.
    void Save()
    {
        branches_.Push({ at_.x, headings_[kUncached].degrees, at_.y, heading_, colourCode_ });
    }

    // The common case inline: the heading has its slot and the colour is the same. The pen
    // colour follows from its code, so the codes alone tell whether it changes.
    void Restore()
    {
        const SavedTurtle* const saved = branches_.Pop();
        if ((saved == nullptr) | stopped_) [[unlikely]]
            return;
        at_.x = saved->x;
        at_.y = saved->y;
        HoldBiased();
        heading_ = saved->slot;
        if ((saved->slot == kUncached) | (saved->colourCode != colourCode_)) [[unlikely]]
            RestoreHeadingAndColour(*saved);
        Move();
    }

    // Tells the surface that the pen moved to where the turtle stands, unless it has no use
    // for moves.
    void Move()
    {
        if (wantsMoves_)
            surface_.MoveTo(at_);
    }

    void RestoreHeadingAndColour(const SavedTurtle& saved);
    void StepByFormula(const HeadingState& state, bool draw);

    // Within kNear of the corner the sum is exact. From kNear on it rounds, but rounding is
    // monotonic, so xb_ - kBias stays at least kNear in magnitude there, and Step, whose
    // bound `exactBelow` is at most kNear, goes by the formula: no test is needed here.
    void HoldBiased()
    {
        xb_ = static_cast<double>(at_.x) + kBias;
        yb_ = static_cast<double>(at_.y) + kBias;
    }

    std::int32_t TurnFirst(std::size_t side);
    std::int32_t StateOf(double degrees, bool overwriteUncached = true);
    static double TurnedDegrees(double degrees, double angle, std::size_t side);
    void ChooseColour(std::int32_t colourCode);
    Colour PenOf(std::int32_t colourCode) const;

    DrawingSurface& surface_;
    SymbolRoles roles_;
    bool defaultRoles_; // roles_ == kDefaultRoles
    bool wantsMoves_;
    double displacement_;
    double angle_;
    bool colourMode_;
    bool stopped_ = false;
    Colour penColour_;
    // The pen colour of the colour code kFirstColour.
    Colour firstColour_;
    std::int32_t colourCode_ = kFirstColour;
    Point at_;
    // at_ + kBias, exact within kNear of the corner (see HoldBiased); NaN once stopped.
    double xb_;
    double yb_;
    std::int32_t heading_;
    std::vector<HeadingState> headings_;
    // By slot, as headings_; kept apart so that the walk's own states stay small.
    std::vector<ExactStep> exactSteps_;
    // Bit pattern of a cached heading value -> its slot.
    std::unordered_map<std::uint64_t, std::int32_t> slots_;
    BranchStack branches_;
};

// What a walk that passes over whole stretches of symbols without walking them needs of the
// turtle: heading values by their slot in the cache, the colour as a code, the step of a
// heading where it does not depend on the position, and a jump to where such a stretch ends.
// It stays valid as long as its turtle.
class Turtle::PassingView {
public:
    // The slot of a heading that has none: nothing is known of its steps or turns.
    static constexpr std::int32_t kNoSlot = Turtle::kNoSlot;
    // The colour code of the first pen colour; the digits are the codes 0 to 9.
    static constexpr std::int32_t kFirstColour = Turtle::kFirstColour;
    // Steps from positions within this distance of the corner along both axes, 2^40, are
    // what StepIfExact describes.
    static constexpr std::int64_t kExactReach = std::int64_t { 1 } << 40;

    explicit PassingView(Turtle& turtle)
        : turtle_(turtle)
    {
    }

    std::int32_t HeadingSlot() const { return turtle_.heading_; }

    // The slot of the heading that `turn` (TurnLeft or TurnRight) leads to from `slot`,
    // kNoSlot when `slot` is kNoSlot or the heading reached does not fit into the cache.
    // Never changes the walk's own heading.
    std::int32_t SlotAfter(std::int32_t slot, SymbolRole turn)
    {
        return turtle_.SlotAfter(slot, turn);
    }

    // What each symbol does in this walk.
    const SymbolRoles& Roles() const { return turtle_.roles_; }

    // True when a step at the heading of `slot` moves by the same integer vector, `step`,
    // from every integer position within kExactReach of the corner along both axes, as the
    // formula computes it: when cos(r) * D and sin(r) * D are more than 2^-12 from halfway
    // between two integers. False for kNoSlot and for a product at or near a halfway value
    // (cos(60) * D with D odd), which rounds by the parity of the position. docs/engine.md
    // explains why steps are exact below 2^40.
    bool StepIfExact(std::int32_t slot, Point& step) const
    {
        if (slot <= kNoSlot || static_cast<std::size_t>(slot) >= turtle_.exactSteps_.size())
            return false;
        const ExactStep& exact = turtle_.exactSteps_[static_cast<std::size_t>(slot)];
        step = exact.step;
        return exact.exact;
    }

    bool ColourMode() const { return turtle_.colourMode_; }

    std::int32_t ColourCode() const { return turtle_.colourCode_; }

    // Continues the walk at `to` with the heading of `slot` (not kNoSlot) and the colour of
    // `colourCode`, as if the symbols between had been walked without drawing: the pen moves
    // to `to`, and takes the new colour when it changed. `to` must be at most 2^62 from the
    // corner along both axes.
    void Jump(Point to, std::int32_t slot, std::int32_t colourCode)
    {
        turtle_.Jump(to, slot, colourCode);
    }

private:
    Turtle& turtle_;
};

inline Turtle::PassingView Turtle::Passing()
{
    return PassingView(*this);
}

// Clears the surface with the background colour, then walks the symbols from the start
// point with heading 0.
void DrawString(DrawingSurface& surface, std::string_view symbols, std::int32_t displacement,
    std::int32_t x0, std::int32_t y0, double angle, Colour drawColour, Colour backColour);

} // namespace ramivex

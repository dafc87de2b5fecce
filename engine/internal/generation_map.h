#pragma once

#include "engine/alphabet.h"
#include "engine/internal/stop_check.h"
#include "engine/symbol_role.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ramivex {

namespace detail {
// The entries of a square max-plus matrix of `size` rows that are not "no path", in any
// order: a step of few children per symbol, applied to a vector at their cost alone.
struct SparseMaxPlusMatrix {
    struct Entry {
        std::size_t row;
        std::size_t column;
        std::int64_t weight;
    };

    std::size_t size = 0;
    std::vector<Entry> entries;
};

} // namespace detail

// The rewriting of one generation, seen as what it does to each symbol on its own: every
// variable is one character, so a generation maps each symbol to a string, its expansion, and
// generation N is produced depth first from the axiom without ever being built, with one
// cursor per level of the descent. Short cuts (symbols that map to themselves or vanish,
// chains of one-symbol expansions followed by arithmetic, short generations kept whole, the
// last symbol of a cursor taking its place, and for a drawing the rest after the last line
// left out) keep the descent only as deep as the growth that the rules make. docs/engine.md
// explains how a drawing of 2^40 symbols runs in bounded memory.
//
// Rules whose variable is not exactly one character (CheckRule never leaves one) are ignored.
//
// All rewriting state is built by the constructor and ReserveCursors, which throw
// std::bad_alloc when memory runs out; Expand then allocates nothing more.
class GenerationMap {
public:
    // The state the descent holds per level.
    struct Cursor {
        const char* next;
        std::uint32_t left;
        std::int32_t depth; // the generations still to apply to the symbols at `next`
    };

    // What Expand produces: the whole generation, or, for a drawing, the generation up to
    // where nothing is left that can draw a line (the symbols left out then only move and
    // turn the turtle, or change its colour, after its last line).
    enum class Tail { Whole, UntilLastLine };

    // Builds the map for generation `deepest` (negative means 0): nothing besides the axiom
    // at 0 iterations (such a map answers for 0 iterations only), and no expansion at all when the
    // rewriting state would not fit into kMemoryBudget (see Fits). Short generations of the symbols
    // are kept up to `deepest`. `roles` say which bytes draw a line (Step), for the tail.
    // `stop`, when given, is ticked while the map is built (expansions may hold tens of
    // millions of symbols); once it says stop, the map is given up (Stopped).
    GenerationMap(std::string_view axiom, const TRules& rules, std::int32_t deepest,
        Tail tail = Tail::Whole, const SymbolRoles& roles = SymbolRoles::Default(),
        StopCheck* stop = nullptr);
    GenerationMap(const GenerationMap&) = delete;
    GenerationMap& operator=(const GenerationMap&) = delete;

    // The memory a drawing may take: the expansions with their peak while they are built,
    // the strings kept for the last generations, the cursors of the descent, and
    // kDrawingAllowance for everything else a drawing holds.
    static constexpr std::uint64_t kMemoryBudget = 256ull << 20;

    // The memory of a drawing besides the rewriting state: the subtree summaries (at most
    // 32 MB), the bitmap and its encoding, the work tables of the map and the program itself.
    static constexpr std::uint64_t kDrawingAllowance = 48ull << 20;

    // The expansions of all symbols that can occur, and every string the rules make on the
    // way to one, together hold at most this many symbols.
    static constexpr std::uint64_t kExpansionLimit = 64ull << 20;

    // False when producing generation `deepest` needs more than kMemoryBudget bytes; Expand
    // must not be called then.
    bool Fits() const { return fits_; }

    // True when the stop check stopped the building: the map does not fit then, and holds
    // no symbol (its counts are all 0).
    bool Stopped() const { return stopped_; }

    // The same for another generation, as a map built for it would answer, with `otherBytes`
    // of the drawing's own counted in.
    bool Fits(std::int32_t iterations, std::uint64_t otherBytes = 0) const;

    // The bytes that producing generation `deepest` needs, kDrawingAllowance included;
    // UINT64_MAX when the expansions were not built.
    std::uint64_t MemoryNeeded() const { return memoryNeeded_; }

    // An upper bound, within a few levels, of the cursors that Expand holds at once; never
    // more than `iterations`.
    std::uint64_t PeakCursors(std::int32_t iterations) const;

    // Reserves the cursors that producing generation `deepest` needs, when it fits; throws
    // std::bad_alloc when they cannot be had. Expand reserves them itself when this was not
    // called.
    void ReserveCursors() const;

    // How often each byte value occurs in generation `iterations`, saturating at UINT64_MAX.
    std::array<std::uint64_t, 256> SymbolCounts(std::int32_t iterations) const;

    // The length of generation `iterations`, saturating at UINT64_MAX.
    std::uint64_t Length(std::int32_t iterations) const;

    // The symbols that can occur in some generation, in increasing order.
    const std::vector<unsigned char>& Reachable() const { return reachable_; }

    // What one generation makes of `symbol`. Built only for symbols that can occur, and only
    // when the map was not given up.
    std::string_view Expansion(unsigned char symbol) const { return Of(symbol).expansion; }

    // The distinct symbols of that expansion in increasing order, each with how often it
    // occurs there (saturating at UINT64_MAX); for symbols that can occur, also where the
    // expansions were not built.
    using Children = std::span<const std::pair<unsigned char, std::uint64_t>>;

    Children ChildrenOf(unsigned char symbol) const
    {
        const std::size_t row = rowOf_[symbol];
        return Children(children_).subspan(
            childrenFrom_[row], childrenFrom_[row + 1] - childrenFrom_[row]);
    }

    // Produces generation `iterations` (negative means 0, at most `deepest`) in order, in
    // pieces, by calling sink(const char* symbols, std::size_t count) -> bool, up to its last
    // line for Tail::UntilLastLine; stops, returning false, as soon as the sink returns false.
    // A piece stays valid during the call only. Needs Fits; one Expand at a time, since all
    // share the reserved cursors.
    template <class Sink> bool Expand(std::int32_t iterations, Sink&& sink) const
    {
        return Expand(iterations, sink, [](unsigned char, std::int32_t) { return Enter::Yes; });
    }

    // True when the last Expand left out symbols after the last line (Tail::UntilLastLine).
    bool LeftOut() const { return leftOut_; }

    // The answer of an `enter` function (below) for a subtree.
    enum class Enter { Yes, Passed, Stop };

    // The same, where the descent first asks enter(unsigned char symbol, std::int32_t depth)
    // -> Enter before it produces the kept string or the expansion of `symbol` at `depth`
    // (as Resolve gives them, depth >= 1): Yes produces it, Passed leaves it out (the caller
    // took it as done), Stop stops the expansion and returns false.
    template <class Sink, class EnterFunction>
    bool Expand(std::int32_t iterations, Sink&& sink, EnterFunction&& enter) const;

    enum class Action { Vanish, Emit, Piece, Descend };

    // What the descent does with a symbol at a depth: nothing, produce one symbol or a kept
    // string, or descend into the expansion of `symbol` at `depth`. The string produced is
    // generation `depth` of `symbol` in every case.
    struct Resolution {
        Action action;
        unsigned char symbol;
        std::int32_t depth;
    };

    Resolution Resolve(unsigned char symbol, std::int32_t depth) const;

private:
    static constexpr std::uint32_t kLasting = UINT32_MAX;

    // A chain of symbols c0, c1, ... where each leads to the next. With `cycleStart` < 0 the
    // chain ends at its last symbol; otherwise the symbol after the last is
    // symbols[cycleStart].
    struct Chain {
        std::string symbols;
        std::int32_t cycleStart = -1;
    };

    // A kept string: generation `level` of a symbol, in `pieces_`; kNotKept as its offset
    // where that generation is not kept.
    struct Piece {
        std::uint32_t offset;
        std::uint32_t length;
    };

    static constexpr std::uint32_t kNotKept = UINT32_MAX;

    // Which symbols occur at least kOften times in generation `deepest` - k, for k = 1 ..
    // levels: those whose generation k the descent of generation `deepest` produces as often.
    std::vector<std::array<bool, 256>> ProducedOften(
        std::int32_t deepest, std::size_t levels) const;

    // A kept generation pays back over this many uses.
    static constexpr std::uint64_t kOften = 4;

    // A rule as the rewriting applies it (in generation_map.cpp).
    struct LowerRule;
    // All the rules so, in two buffers.
    class LowerRules;

    // Everything the constructor builds past the axiom alone, phase by phase while the stop
    // check lets it go on.
    void Build(const TRules& rules, std::int32_t deepest, const SymbolRoles& roles);
    void ComputeCounts(const LowerRules& rules);
    void ComputeLifetimes();
    void ComputeDrawing(const SymbolRoles& roles);
    void BuildExpansions(const LowerRules& rules);
    void BuildChains();
    void BuildPieces(std::int32_t deepest);
    // The bytes needed with the expansions built and `peakCursors` cursors.
    std::uint64_t MemoryFor(std::uint64_t peakCursors) const;

    // PeakCursors in its phases. Two bounds per symbol: the most cursors the descent holds
    // for it anywhere, and, for a drawing, the most it holds for it as the bottom cursor with
    // nothing drawing after it (Expand then replaces the bottom cursor by a child after which
    // nothing draws).
    struct CursorBounds {
        std::uint64_t anywhere = 0;
        std::uint64_t bottom = 0;
    };

    // The bounds of every symbol at depth `levels` (at most `settled_`), worked out depth by
    // depth while vanishing symbols remain.
    std::vector<CursorBounds> SettledCursorBounds(std::int32_t levels) const;

    // Whether the root at `root` of the axiom may be the bottom cursor with nothing drawing
    // after it.
    bool AtTheBottom(std::size_t root) const;

    // The most cursors below any root of the axiom, with `cursors` the bounds at its depth.
    std::uint64_t AxiomPeak(const std::vector<CursorBounds>& cursors) const;

    // Deeper than `settled_` only lasting symbols remain, and the bounds grow by the same rule
    // at every level: bound(x, d) = max(1, bound of each lasting child at d - 1, plus 1 unless
    // it is the last), a max-plus linear map applied `generations` times to the bounds at
    // `settled_` (`cursors`); the bottom bounds likewise, where a child after which nothing
    // draws adds nothing either. Following a chain costs the descent no cursor, so this is an
    // upper bound. The most cursors below any lasting root of the axiom.
    std::uint64_t LastingPeak(
        const std::vector<CursorBounds>& cursors, std::int32_t generations) const;

    using MaxPlusMatrix = std::vector<std::vector<std::int64_t>>;

    // The states of that map: the lasting symbols' bounds anywhere (0 .. count - 1), at the
    // bottom (count .. count + bottoms - 1, for a drawing only), then the constant.
    struct LastingStates {
        std::vector<unsigned char> symbols;
        std::array<std::size_t, 256> index {}; // of a lasting symbol in `symbols`
        std::size_t bottoms = 0;
        std::size_t constant = 0;
    };

    LastingStates LastingStatesOf() const;

    // The matrix of one level of that map.
    detail::SparseMaxPlusMatrix LastingStep(const LastingStates& states) const;

    // The symbol a chain reaches after `steps` steps, and the steps left when the chain ended
    // before.
    static void FollowChain(
        const Chain& chain, std::int64_t steps, unsigned char& symbol, std::int64_t& left);

    bool Vanishes(unsigned char symbol, std::int32_t depth) const
    {
        return lifetime_[symbol] <= static_cast<std::uint32_t>(depth);
    }

    std::string axiom_;
    Tail tail_;
    // Ticked while the map is built (null without one, and once built).
    StopCheck* stop_ = nullptr;
    mutable bool stopped_ = false;

    // Ticks the stop check with `units`; false once it said stop.
    bool GoOn(std::uint64_t units) const
    {
        stopped_ = stopped_ || (stop_ != nullptr && !stop_->Tick(units));
        return !stopped_;
    }

    bool givenUp_ = false;
    bool fits_ = false;
    std::uint64_t memoryNeeded_ = UINT64_MAX;
    // The most memory that building the expansions takes, counted before they are built.
    std::uint64_t buildPeak_ = 0;
    // The bytes the expansions take once built.
    std::uint64_t expansionCapacity_ = 0;
    // Symbols that lead to a byte of the role Step in some generation, those included.
    std::array<bool, 256> mayDraw_ {};
    // The roots from this index on draw nothing.
    std::size_t axiomUndrawnFrom_ = 0;
    std::uint64_t peakCursors_ = 0;
    mutable std::vector<Cursor> stack_;
    mutable bool leftOut_ = false;
    // Symbols that can occur in some generation, in increasing order.
    std::vector<unsigned char> reachable_;
    std::array<bool, 256> isReachable_ {};

    // The children of each reachable symbol (ChildrenOf), in the order the symbols were
    // reached (rowOf_): those of row r from childrenFrom_[r] up to childrenFrom_[r + 1].
    std::vector<std::pair<unsigned char, std::uint64_t>> children_;
    std::vector<std::size_t> childrenFrom_ { 0 };
    std::array<std::uint8_t, 256> rowOf_ {};
    std::array<std::uint64_t, 256> expansionLength_ {};
    // The generations after which a symbol has vanished, kLasting for one that never does.
    std::array<std::uint32_t, 256> lifetime_ {};
    // The largest finite lifetime: deeper than this only lasting symbols remain.
    std::int32_t settled_ = 0;
    std::array<bool, 256> selfMap_ {};

    // What the descent knows of a reachable symbol.
    struct Symbol {
        std::string expansion;
        // The chain through symbols whose expansion is one symbol.
        Chain unitChain;
        // For a lasting symbol: the chain through symbols with exactly one lasting symbol in
        // their expansion, followed only deeper than `settled_`.
        Chain lastingChain;
        // How many symbols at the end of the expansion draw nothing.
        std::uint32_t undrawnTail = 0;
        // kept[k - 1]: generation k of the symbol, for k = 2 .. size, where kept (generation
        // 1 is the expansion).
        std::vector<Piece> kept;
    };

    const Symbol& Of(unsigned char symbol) const { return symbols_[rowOf_[symbol]]; }

    Symbol& Of(unsigned char symbol) { return symbols_[rowOf_[symbol]]; }

    // In the order of rowOf_.
    std::vector<Symbol> symbols_;
    std::string pieces_;
};

namespace detail {

// The 256 byte values in order, so that one symbol can be handed out as a piece.
inline constexpr std::array<char, 256> kSymbolBytes = [] {
    std::array<char, 256> bytes {};
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(static_cast<unsigned char>(i));
    return bytes;
}();

} // namespace detail

inline GenerationMap::Resolution GenerationMap::Resolve(
    unsigned char symbol, std::int32_t depth) const
{
    if (depth == 0 || selfMap_[symbol])
        return { Action::Emit, symbol, 0 };
    if (Vanishes(symbol, depth))
        return { Action::Vanish, symbol, 0 };
    std::int64_t left = depth;
    if (depth > settled_) {
        // Every vanishing symbol has vanished below here: follow the lasting chain down to
        // `settled_`, or to a symbol with two lasting symbols in its expansion.
        FollowChain(Of(symbol).lastingChain, depth - settled_, symbol, left);
        left += settled_;
    }
    // A symbol that does not expand to one symbol is a chain of its own and stays.
    FollowChain(Of(symbol).unitChain, left, symbol, left);
    if (left == 0)
        return { Action::Emit, symbol, 0 };
    const auto level = static_cast<std::int32_t>(left);
    // Generation 1 is the expansion itself, kept for every symbol.
    if (const std::vector<Piece>& kept = Of(symbol).kept; level == 1
        || (static_cast<std::size_t>(level) <= kept.size()
            && kept[static_cast<std::size_t>(level) - 1].offset != kNotKept))
        return { Action::Piece, symbol, level };
    return { Action::Descend, symbol, level };
}

inline void GenerationMap::FollowChain(
    const Chain& chain, std::int64_t steps, unsigned char& symbol, std::int64_t& left)
{
    const auto length = static_cast<std::int64_t>(chain.symbols.size());
    std::int64_t index = steps;
    left = 0;
    if (steps >= length) {
        if (chain.cycleStart < 0) {
            index = length - 1;
            left = steps - index;
        } else {
            index = chain.cycleStart + (steps - chain.cycleStart) % (length - chain.cycleStart);
        }
    }
    symbol = static_cast<unsigned char>(chain.symbols[static_cast<std::size_t>(index)]);
}

template <class Sink, class EnterFunction>
bool GenerationMap::Expand(std::int32_t iterations, Sink&& sink, EnterFunction&& enter) const
{
    const std::int32_t generations = iterations < 0 ? 0 : iterations;
    ReserveCursors();
    std::vector<Cursor>& stack = stack_;
    stack.clear();
    leftOut_ = false;
    const bool untilLastLine = tail_ == Tail::UntilLastLine;
    // The symbol whose expansion the bottom cursor runs through.
    unsigned char bottom = 0;

    // Handles `symbol` at `depth`; pushes a cursor, or replaces the top one when `replace`,
    // when it has to be descended into. False when the sink stopped.
    const auto visit = [&](unsigned char symbol, std::int32_t depth, bool replace) {
        const Resolution resolution = Resolve(symbol, depth);
        switch (resolution.action) {
        case Action::Vanish:
            return true;
        case Action::Emit:
            return static_cast<bool>(sink(&detail::kSymbolBytes[resolution.symbol], 1));
        case Action::Piece: {
            if (const Enter answer = enter(resolution.symbol, resolution.depth);
                answer != Enter::Yes)
                return answer == Enter::Passed;
            if (resolution.depth == 1) {
                const std::string& expansion = Of(resolution.symbol).expansion;
                return static_cast<bool>(sink(expansion.data(), expansion.size()));
            }
            const Piece piece
                = Of(resolution.symbol).kept[static_cast<std::size_t>(resolution.depth) - 1];
            return static_cast<bool>(
                sink(pieces_.data() + piece.offset, static_cast<std::size_t>(piece.length)));
        }
        case Action::Descend:
            if (const Enter answer = enter(resolution.symbol, resolution.depth);
                answer != Enter::Yes)
                return answer == Enter::Passed;
            break;
        }
        const std::string& expansion = Of(resolution.symbol).expansion;
        const Cursor child { expansion.data(), static_cast<std::uint32_t>(expansion.size()),
            resolution.depth - 1 };
        if (stack.size() == (replace ? 1u : 0u))
            bottom = resolution.symbol;
        if (replace)
            stack.back() = child;
        else
            stack.push_back(child);
        return true;
    };

    for (std::size_t root = 0; root < axiom_.size(); ++root) {
        if (!visit(static_cast<unsigned char>(axiom_[root]), generations, false))
            return false;
        const bool restUndrawn = untilLastLine && root + 1 >= axiomUndrawnFrom_;
        while (!stack.empty()) {
            Cursor& top = stack.back();
            if (top.left == 0) {
                stack.pop_back();
                continue;
            }
            const auto symbol = static_cast<unsigned char>(*top.next);
            ++top.next;
            --top.left;
            if (selfMap_[symbol]) {
                // With the symbols after it that map to themselves too, in one piece.
                const char* const run = top.next - 1;
                while (top.left != 0 && selfMap_[static_cast<unsigned char>(*top.next)]) {
                    ++top.next;
                    --top.left;
                }
                if (!sink(run, static_cast<std::size_t>(top.next - run)))
                    return false;
                continue;
            }
            // The symbol takes the cursor's place when nothing but vanishing symbols follow,
            // or, for a drawing, when nothing that follows it in the whole generation draws.
            const bool undrawn
                = restUndrawn && stack.size() == 1 && top.left <= Of(bottom).undrawnTail;
            const std::int32_t depth = top.depth;
            while (top.left != 0 && Vanishes(static_cast<unsigned char>(*top.next), depth)) {
                ++top.next;
                --top.left;
            }
            leftOut_ = leftOut_ || (undrawn && top.left != 0);
            if (!visit(symbol, depth, top.left == 0 || undrawn))
                return false;
        }
        if (restUndrawn) {
            leftOut_ = leftOut_ || root + 1 < axiom_.size();
            break;
        }
    }
    return true;
}

} // namespace ramivex

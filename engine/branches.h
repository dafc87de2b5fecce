#pragma once

#include "engine/colour.h"
#include "engine/drawing_surface.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ramivex {

class GenerationMap;

// Branches: "[" saves the turtle's state, the matching "]" brings it back and moves the pen
// there without drawing. Both symbols are their own expansion, and every rule's
// transformation is balanced, so what any symbol grows into is balanced too: a subtree of the
// descent hands the saved states back as it found them.

inline bool IsBranchSymbol(char symbol)
{
    return symbol == '[' || symbol == ']';
}

// What a "[" saves of a turtle and its "]" restores: the exact integer position, the heading
// (its value, and the slot of the turtle's heading cache that held it, kept apart because a
// value that did not fit into the cache has no slot of its own), and the pen colour with its
// code.
struct SavedTurtle {
    Point at;
    double degrees = 0.0;
    std::int32_t slot = 0;
    std::int32_t colourCode = 0;
    Colour pen = kBlack;
};

// The memory a walk holds per level of nesting.
inline constexpr std::uint64_t kBytesPerBranch = sizeof(SavedTurtle);

// The saved states of a walk, innermost last. Room for the deepest nesting is reserved
// before the walk, so a walk within it allocates nothing; a deeper one still works.
class BranchStack {
public:
    // Throws std::bad_alloc when the memory is not there.
    void Reserve(std::uint64_t nesting) { states_.reserve(static_cast<std::size_t>(nesting)); }

    void Push(const SavedTurtle& state) { states_.push_back(state); }

    // False, leaving `state` as it is, when nothing is saved: a "]" without a "[" before it
    // restores nothing.
    bool Pop(SavedTurtle& state)
    {
        if (states_.empty())
            return false;
        state = states_.back();
        states_.pop_back();
        return true;
    }

    std::size_t Depth() const { return states_.size(); }

    // Forgets the saved states and keeps the room.
    void Clear() { states_.clear(); }

private:
    std::vector<SavedTurtle> states_;
};

// Empty when every "]" of `symbols` closes an earlier "[" and every "[" is closed; otherwise
// the message for the first fault, naming `owner` ("axiom", "rule 2"):
// "Invalid axiom branches: ] without [" or "Invalid rule 2 branches: [ not closed".
std::string CheckBranches(std::string_view symbols, std::string_view owner);

// The most brackets open at once in `symbols`, read left to right ("[" opens, "]" closes);
// exact for a balanced text.
std::uint64_t BranchNesting(std::string_view symbols);

// The same for generation `iterations` (negative means 0) of `axiom` under the rules of
// `map`, worked out from the expansions by max-plus arithmetic without building the
// generation: exact when the axiom and the expansions are balanced, and within the range of
// 64 bits (saturating at 2^62). Needs a map whose expansions were built (one that fits).
std::uint64_t BranchNesting(
    const GenerationMap& map, std::string_view axiom, std::int32_t iterations);

} // namespace ramivex

#pragma once

#include "engine/symbol_role.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace ramivex {

class GenerationMap;
class StopCheck;

// Branches: "[" saves the turtle's state, the matching "]" brings it back and moves the pen
// there without drawing. Both symbols are their own expansion, and every rule's
// transformation is balanced, so what any symbol grows into is balanced too: a subtree of the
// descent hands the saved states back as it found them.

inline bool IsBranchSymbol(char symbol)
{
    return symbol == '[' || symbol == ']';
}

// What a "[" saves of a turtle and its "]" restores: the exact integer position, the heading
// (the slot of the turtle's heading cache that holds it, and its value, read only for a
// heading that did not fit into the cache and so has no slot of its own), and the pen colour
// by its code, from which the turtle knows the colour.
//
// The two coordinates are kept apart: a "[" mostly follows a step, which stores them one at a
// time, and copying them side by side lets the compiler read them as one 16-byte value, which
// the processor cannot take from two pending 8-byte stores and so waits for them to be written.
struct SavedTurtle {
    std::int64_t x = 0;
    double degrees = 0.0;
    std::int64_t y = 0;
    std::int32_t slot = 0;
    std::int32_t colourCode = 0;
};

// The memory a drawing counts per level of nesting: enough for the state that any walk saves
// at a "[", the designed turtle's (SavedTurtle, 32 bytes) or an explore view's (its ideal
// position in long double, 48 bytes), so that one figure serves the designed picture and the
// views alike.
inline constexpr std::uint64_t kBytesPerBranch = 48;

// One block of memory for the saved states of one walk, aligned for any of them. The rewriting
// state reserves it before the drawing and lends it to whichever walk runs, so that a walk
// within its room allocates nothing for its branches.
class BranchRoom {
public:
    BranchRoom() = default;

    // Room for `bytes` bytes; throws std::bad_alloc when the memory is not there.
    explicit BranchRoom(std::uint64_t bytes);

    BranchRoom(const BranchRoom&) = delete;
    BranchRoom& operator=(const BranchRoom&) = delete;

    BranchRoom(BranchRoom&& other) noexcept { Swap(other); }

    BranchRoom& operator=(BranchRoom&& other) noexcept
    {
        Swap(other);
        return *this;
    }

    ~BranchRoom();

    std::byte* Data() const { return data_; }

    std::size_t Bytes() const { return bytes_; }

    void Swap(BranchRoom& other) noexcept
    {
        std::swap(data_, other.data_);
        std::swap(bytes_, other.bytes_);
    }

private:
    std::byte* data_ = nullptr;
    std::size_t bytes_ = 0;
};

// The saved states of a walk, innermost last, in one room. Room for the deepest nesting is
// reserved before the walk, so a walk within it allocates nothing and a push or a pop is a
// pointer step; a deeper walk still works, the room growing as it must.
template <class State> class SavedStates {
    static_assert(std::is_trivially_copyable_v<State> && sizeof(State) <= kBytesPerBranch
        && alignof(State) <= alignof(std::max_align_t));

public:
    SavedStates() = default;
    SavedStates(const SavedStates&) = delete;
    SavedStates& operator=(const SavedStates&) = delete;

    SavedStates(SavedStates&& other) noexcept { Swap(other); }

    SavedStates& operator=(SavedStates&& other) noexcept
    {
        Swap(other);
        return *this;
    }

    // Makes room for `nesting` states in all, keeping those saved. Throws std::bad_alloc when
    // the memory is not there.
    void Reserve(std::uint64_t nesting)
    {
        if (nesting <= Capacity())
            return;
        if (nesting > std::numeric_limits<std::size_t>::max() / sizeof(State))
            throw std::bad_alloc();
        BranchRoom room(nesting * sizeof(State));
        const std::size_t depth = Depth();
        if (depth != 0)
            std::memcpy(room.Data(), room_.Data(), depth * sizeof(State));
        Take(std::move(room), depth);
    }

    // Throws std::bad_alloc when the stack must grow and the memory is not there.
    void Push(const State& state)
    {
        if (top_ == end_) [[unlikely]]
            Reserve(Capacity() < 16 ? 16 : 2 * Capacity());
        std::memcpy(static_cast<void*>(top_), &state, sizeof(State));
        ++top_;
    }

    // The innermost state, taken off the stack; it stays readable until the next Push or
    // Reserve. Null when nothing is saved: a "]" without a "[" before it restores nothing.
    const State* Pop() { return top_ == states_ ? nullptr : --top_; }

    std::size_t Depth() const { return static_cast<std::size_t>(top_ - states_); }

    // Forgets the saved states and keeps the room.
    void Clear() { top_ = states_; }

    // Exchanges the states and the room with `other`'s.
    void Swap(SavedStates& other) noexcept
    {
        room_.Swap(other.room_);
        std::swap(states_, other.states_);
        std::swap(top_, other.top_);
        std::swap(end_, other.end_);
    }

    // Forgets the saved states and exchanges the room with `room`.
    void SwapRoom(BranchRoom& room) noexcept
    {
        BranchRoom own = std::move(room_);
        Take(std::move(room), 0);
        room = std::move(own);
    }

private:
    std::uint64_t Capacity() const { return static_cast<std::uint64_t>(end_ - states_); }

    void Take(BranchRoom&& room, std::size_t depth) noexcept
    {
        room_ = std::move(room);
        // The room is aligned for any state and holds only trivially copyable ones.
        states_ = reinterpret_cast<State*>(room_.Data());
        top_ = states_ + depth;
        end_ = states_ + room_.Bytes() / sizeof(State);
    }

    BranchRoom room_;
    State* states_ = nullptr;
    State* top_ = nullptr;
    State* end_ = nullptr;
};

// The designed turtle's saved states.
using BranchStack = SavedStates<SavedTurtle>;

// Lends `holder` (a stack, or a turtle with its SwapRoom) the room for as long as the loan
// lives, and takes the room back at its end: a walk borrows the room its rewriting state
// reserved, and allocates nothing for its branches.
template <class Holder> class RoomLoan {
public:
    RoomLoan(Holder& holder, BranchRoom& room)
        : holder_(holder)
        , room_(room)
    {
        holder_.SwapRoom(room_);
    }

    ~RoomLoan() { holder_.SwapRoom(room_); }

    RoomLoan(const RoomLoan&) = delete;
    RoomLoan& operator=(const RoomLoan&) = delete;

private:
    Holder& holder_;
    BranchRoom& room_;
};

// Empty when every "]" of `symbols` closes an earlier "[" and every "[" is closed; otherwise
// the message for the first fault, naming `owner` ("axiom", "rule 2"):
// "Invalid axiom branches: ] without [" or "Invalid rule 2 branches: [ not closed".
std::string CheckBranches(std::string_view symbols, std::string_view owner);

// The most brackets open at once in `symbols`, read left to right ("[" opens, "]" closes);
// exact for a balanced text.
std::uint64_t BranchNesting(
    std::string_view symbols, const SymbolRoles& roles = SymbolRoles::Default());

// The same for generation `iterations` (negative means 0) of `axiom` under the rules of
// `map`, worked out from the expansions by max-plus arithmetic without building the
// generation: exact when the axiom and the expansions are balanced, and within the range of
// 64 bits (saturating at 2^62). Needs a map whose expansions were built (one that fits).
// `roles` say which bytes open (Push) and close (Pop) a branch.
// `stop`, when given, is ticked as the expansions are read; once it says stop the answer is 0.
std::uint64_t BranchNesting(const GenerationMap& map, std::string_view axiom,
    std::int32_t iterations, const SymbolRoles& roles = SymbolRoles::Default(),
    StopCheck* stop = nullptr);

} // namespace ramivex

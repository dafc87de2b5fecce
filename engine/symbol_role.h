#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace ramivex {

// What a symbol of a drawn string does to the turtle. Every walk of a string switches over
// the role, never over the symbol, and names every role: a new role fails to compile until
// each walk says what it does with it.
enum class SymbolRole : std::uint8_t {
    Placeholder, // does nothing when drawn: V W X Y Z, and every byte outside the alphabet
    Step, // a step that draws: F
    // The two turns differ in the lowest bit alone (see IsTurn and TurnsRight).
    TurnLeft, // counter-clockwise on screen, the heading grows by the angle: "-"
    TurnRight, // clockwise on screen, the heading falls by the angle: "+"
    Move, // a step without drawing: G
    SetColour, // chooses the palette colour of its code in colour mode: the digits
    Push, // saves the position, the heading and the colour: "["
    Pop, // brings back what its "[" saved: "]"
    TurnAround, // turns by 180 degrees, as "-" turns by an angle of 180: "|" with all letters
    // Multiplies the width of the lines that follow by the width factor, in views that draw
    // lines at their width; a "[" saves the width and its "]" brings it back: "!" with all
    // letters.
    ScaleWidth,
};

constexpr bool IsTurn(SymbolRole role)
{
    return (static_cast<unsigned>(role) >> 1) == (static_cast<unsigned>(SymbolRole::TurnLeft) >> 1);
}

// For a turn: true for TurnRight.
constexpr bool TurnsRight(SymbolRole role)
{
    return (static_cast<unsigned>(role) & 1u) != 0;
}

// The role of each of the 256 byte values in the strings of one job.
class SymbolRoles {
public:
    // The alphabet of every drawing: "F" steps, "G" moves, "+" turns right and "-" left, the
    // digits choose colours, "[" pushes and "]" pops; every other byte is a placeholder. The
    // alphabet options act on the text before it is drawn ("f" becomes "G", the turns swap).
    static constexpr SymbolRoles Default()
    {
        SymbolRoles roles;
        roles.Set('F', SymbolRole::Step);
        roles.Set('G', SymbolRole::Move);
        roles.Set('+', SymbolRole::TurnRight);
        roles.Set('-', SymbolRole::TurnLeft);
        for (char digit = '0'; digit <= '9'; ++digit)
            roles.Set(digit, SymbolRole::SetColour);
        roles.Set('[', SymbolRole::Push);
        roles.Set(']', SymbolRole::Pop);
        return roles;
    }

    constexpr SymbolRole operator[](unsigned char byte) const { return roles_[byte]; }

    constexpr SymbolRole Of(char symbol) const
    {
        return roles_[static_cast<unsigned char>(symbol)];
    }

    // The palette colour a symbol of the role SetColour chooses: 0 to 9 for the digits.
    static constexpr std::int8_t ColourCode(char symbol)
    {
        return static_cast<std::int8_t>(symbol - '0');
    }

    // How many bytes have `role`, and the first of them (-1 when none has it).
    constexpr int Count(SymbolRole role) const
    {
        int count = 0;
        for (const SymbolRole held : roles_)
            count += held == role ? 1 : 0;
        return count;
    }

    constexpr int FirstByte(SymbolRole role) const
    {
        for (int byte = 0; byte < 256; ++byte)
            if (roles_[static_cast<std::size_t>(byte)] == role)
                return byte;
        return -1;
    }

    constexpr void Set(char symbol, SymbolRole role)
    {
        roles_[static_cast<unsigned char>(symbol)] = role;
    }

    friend constexpr bool operator==(const SymbolRoles&, const SymbolRoles&) = default;

private:
    std::array<SymbolRole, 256> roles_ {};
};

} // namespace ramivex

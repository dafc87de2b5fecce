#pragma once

#include <array>
#include <cstdint>

namespace ramivex {

// A 24-bit colour laid out 0x00BBGGRR: red in the lowest byte.
using Colour = std::uint32_t;

inline constexpr Colour kBlack = 0x000000;
inline constexpr Colour kWhite = 0xFFFFFF;
inline constexpr Colour kLime = 0x00FF00;
inline constexpr Colour kSilver = 0xC0C0C0;

// A drawing colour with its background; equal colours mean colour mode, in which lines start
// lime and the colour codes choose palette colours.
struct ColourScheme {
    Colour drawColour;
    Colour backColour;
};

// The schemes of Options > Drawing, in menu order: "Black on white", "White on black",
// "Green on black", "Colored on black".
inline constexpr std::array<ColourScheme, 4> kColourSchemes { {
    { kBlack, kWhite },
    { kWhite, kBlack },
    { kLime, kBlack },
    { kBlack, kBlack },
} };

// The colours the codes "0" to "9" select in colour mode.
inline constexpr std::array<Colour, 10> ColourPalette {
    0x0000FF, // 0 red
    0x00A5FF, // 1 orange
    0x00FFFF, // 2 yellow
    0x00FF00, // 3 lime
    0xFFFF00, // 4 cyan
    0xFF0000, // 5 blue
    0xDB7093, // 6 medium purple
    0xFF00FF, // 7 magenta
    0xB469FF, // 8 hot pink
    0xFFFFFF, // 9 white
};

constexpr std::uint8_t RedOf(Colour colour)
{
    return static_cast<std::uint8_t>(colour & 0xFF);
}

constexpr std::uint8_t GreenOf(Colour colour)
{
    return static_cast<std::uint8_t>((colour >> 8) & 0xFF);
}

constexpr std::uint8_t BlueOf(Colour colour)
{
    return static_cast<std::uint8_t>((colour >> 16) & 0xFF);
}

} // namespace ramivex

#include "engine/view_colours.h"

#include "engine/ascii_case.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ramivex {

namespace {

constexpr Colour Rgb(std::uint32_t red, std::uint32_t green, std::uint32_t blue)
{
    return red | green << 8 | blue << 16;
}

// Viridis at ten even steps from 0 to 1, between which it is taken as straight.
constexpr std::array<Colour, 10> kViridis {
    Rgb(0x44, 0x01, 0x54),
    Rgb(0x48, 0x28, 0x78),
    Rgb(0x3E, 0x49, 0x89),
    Rgb(0x31, 0x68, 0x8E),
    Rgb(0x26, 0x82, 0x8E),
    Rgb(0x1F, 0x9E, 0x89),
    Rgb(0x35, 0xB7, 0x79),
    Rgb(0x6E, 0xCE, 0x58),
    Rgb(0xB5, 0xDE, 0x2B),
    Rgb(0xFD, 0xE7, 0x25),
};

Colour Mix(Colour from, Colour to, long double share)
{
    const auto channel = [share](int a, int b) {
        return static_cast<std::uint32_t>(std::lround(static_cast<double>(a + (b - a) * share)));
    };
    return Rgb(channel(RedOf(from), RedOf(to)), channel(GreenOf(from), GreenOf(to)),
        channel(BlueOf(from), BlueOf(to)));
}

Colour Viridis(long double position)
{
    const long double scaled = position * (kViridis.size() - 1);
    const auto low = std::min(static_cast<std::size_t>(scaled), kViridis.size() - 2);
    return Mix(kViridis[low], kViridis[low + 1], scaled - static_cast<long double>(low));
}

// The hue at `turn` of a full turn (0 red, 1/3 lime, 2/3 blue), at full saturation.
Colour Hue(long double turn)
{
    const long double sixths = turn * 6;
    const auto sector = std::min(static_cast<int>(sixths), 5);
    const auto rising
        = static_cast<std::uint32_t>(std::lround(static_cast<double>((sixths - sector) * 255)));
    const std::uint32_t falling = 255 - rising;
    switch (sector) {
    case 0:
        return Rgb(255, rising, 0);
    case 1:
        return Rgb(falling, 255, 0);
    case 2:
        return Rgb(0, 255, rising);
    case 3:
        return Rgb(0, falling, 255);
    case 4:
        return Rgb(rising, 0, 255);
    default:
        return Rgb(255, 0, falling);
    }
}

struct NamedColour {
    std::string_view name;
    Colour colour;
};

constexpr std::array<NamedColour, 14> kNamedColours { {
    { "black", kBlack },
    { "white", kWhite },
    { "red", Rgb(255, 0, 0) },
    { "lime", kLime },
    { "green", Rgb(0, 128, 0) },
    { "blue", Rgb(0, 0, 255) },
    { "yellow", Rgb(255, 255, 0) },
    { "cyan", Rgb(0, 255, 255) },
    { "magenta", Rgb(255, 0, 255) },
    { "orange", Rgb(255, 165, 0) },
    { "purple", Rgb(128, 0, 128) },
    { "grey", Rgb(128, 128, 128) },
    { "gray", Rgb(128, 128, 128) },
    { "silver", kSilver },
} };

int HexDigit(char digit)
{
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;
    return -1;
}

} // namespace

Colour PaletteColour(const ViewColours& colours, Colour first, long double position)
{
    position = std::clamp<long double>(position, 0, 1);
    const auto cycles = static_cast<long double>(std::max<std::uint32_t>(colours.cycles, 1));
    const long double run = position * cycles;
    long double whole = std::floor(run);
    long double part = run - whole;
    if (colours.palette == PaletteName::Rainbow)
        return Hue(part);
    // There and back: odd runs go from 1 to 0, and the end is where the last run ends.
    if (whole >= cycles) {
        whole = cycles - 1;
        part = 1;
    }
    if (std::fmod(whole, 2.0L) != 0)
        part = 1 - part;
    return colours.palette == PaletteName::Viridis ? Viridis(part)
                                                   : Mix(first, colours.fadeTo, part);
}

std::optional<Colour> ColourFromText(std::string_view text)
{
    if (text.size() == 7 && text[0] == '#') {
        std::uint32_t rgb = 0;
        for (std::size_t i = 1; i < 7; ++i) {
            const int digit = HexDigit(text[i]);
            if (digit < 0)
                return std::nullopt;
            rgb = rgb << 4 | static_cast<std::uint32_t>(digit);
        }
        return Rgb(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF);
    }
    const std::string lower = LowerAscii(text);
    for (const NamedColour& named : kNamedColours)
        if (lower == named.name)
            return named.colour;
    return std::nullopt;
}

std::string_view PaletteText(PaletteName palette)
{
    switch (palette) {
    case PaletteName::Viridis:
        return "viridis";
    case PaletteName::Rainbow:
        return "rainbow";
    case PaletteName::Fade:
        break;
    }
    return "fade";
}

std::optional<PaletteName> PaletteFromText(std::string_view text)
{
    const std::string lower = LowerAscii(text);
    for (const PaletteName palette :
        { PaletteName::Viridis, PaletteName::Rainbow, PaletteName::Fade })
        if (lower == PaletteText(palette))
            return palette;
    return std::nullopt;
}

} // namespace ramivex

#pragma once

#include "engine/colour.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ramivex {

// How the lines of an explore view are coloured.
enum class LineColours {
    Scheme, // the scheme's line colour, and in colour mode the colour codes: as designed
    Path, // by the position along the path: 0 at the first line, 1 at the last
    Depth, // by the nesting level of "[": 0 on the trunk, 1 at the deepest level that draws
};

// The colours a position along a palette runs through.
enum class PaletteName {
    Viridis, // dark blue through green to yellow, of even lightness steps
    Rainbow, // the hues from red round to red
    Fade, // the scheme's line colour fading to a second colour
};

// The colouring of an explore view; at its start value the view is coloured as designed.
struct ViewColours {
    LineColours by = LineColours::Scheme;
    PaletteName palette = PaletteName::Viridis;
    // How often the palette is run through from 0 to 1: a rainbow goes round that many
    // times, the other palettes go there and back.
    std::uint32_t cycles = 1;
    Colour fadeTo = 0x0000FF; // red, where the palette is Fade

    bool operator==(const ViewColours&) const = default;
};

inline constexpr std::uint32_t kMostPaletteCycles = 1000000;

// The colour at `position` (0 to 1, clamped) of the palette of `colours`; `first` is the
// scheme's line colour (lime in colour mode), where the fade starts.
Colour PaletteColour(const ViewColours& colours, Colour first, long double position);

// What a view's picture is drawn on.
struct ViewBackground {
    enum class Kind {
        Scheme, // the scheme's background colour, as designed
        Chosen, // `colour`
        None, // nothing: a transparent PNG, a document without a background rectangle
    };
    Kind kind = Kind::Scheme;
    Colour colour = kWhite;

    bool operator==(const ViewBackground&) const = default;

    // The colour to paint, or none for a transparent picture, for a scheme's `schemeColour`.
    std::optional<Colour> Paint(Colour schemeColour) const
    {
        switch (kind) {
        case Kind::Scheme:
            return schemeColour;
        case Kind::Chosen:
            return colour;
        case Kind::None:
            break;
        }
        return std::nullopt;
    }
};

// A colour written as "#rrggbb" (either case) or as one of the names "black", "white", "red",
// "lime", "green", "blue", "yellow", "cyan", "magenta", "orange", "purple", "grey" (or
// "gray") and "silver", in any case; none for other text.
std::optional<Colour> ColourFromText(std::string_view text);

// The palette names as the renderer takes them: "viridis", "rainbow", "fade".
std::string_view PaletteText(PaletteName palette);
std::optional<PaletteName> PaletteFromText(std::string_view text);

} // namespace ramivex

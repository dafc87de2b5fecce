#pragma once

#include "engine/alphabet.h"
#include "engine/symbol_role.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ramivex {

// Chooses the caption of the error dialog; the renderer exits with it.
enum class ErrorKind : int {
    None = 0,
    DrawingData = 1, // "Invalid drawing data": a start point or step length out of range
    MissingDefinition = 2, // "Fractal error": no definition at all
    DefinitionText = 3, // "Invalid fractal data": a fault in the definition text
};

// An empty message means no error. `line` is the 1-based text line the fault belongs to, as
// the reader was given its lines (the line of the definition box or file); it is empty for a
// fault without a line: no definition at all, a line missing at the end of the definition, and
// every fault that is not about the text (the boxes' ranges; the rewriting budget, which a
// caller may put on the definition's iterationsLine).
struct DefinitionError {
    DefinitionError() = default;

    DefinitionError(
        std::string text, ErrorKind errorKind, std::optional<std::size_t> textLine = std::nullopt)
        : message(std::move(text))
        , kind(errorKind)
        , line(textLine)
    {
    }

    std::string message;
    ErrorKind kind = ErrorKind::None;
    std::optional<std::size_t> line;
    // For an unknown symbol or an invalid variable: the 1-based column of the symbol in its
    // text line as written (counted in characters, comments and spaces included), and the
    // symbol itself, one character of UTF-8 or the byte that begins none. Empty otherwise.
    std::optional<std::size_t> column;
    std::string symbol;
    // True when the unknown symbol is the quote that begins a second rule on one rules line.
    bool secondRule = false;

    bool IsError() const { return !message.empty(); }

    friend bool operator==(const DefinitionError&, const DefinitionError&) = default;
};

// The caption of the error dialog for `kind`; empty for ErrorKind::None.
std::string_view ErrorCaption(ErrorKind kind);

// A view of the final generation kept with its definition: `zoom` times the whole view of
// kDrawingWidth x kDrawingHeight pixels (WholeView), centred on the point at the fractions
// (`centreX`, `centreY`) of its width and height, as ZoomedView makes it and as the renderer's
// --zoom and --center ask for.
//
// With an anchor (the address of a subtree, engine/explore_anchor.h), the centre is instead
// the offset of the view's centre from the anchor's start, in the same fractions of the whole
// view's width and height (AnchoredZoomedView): a view that deep is placed from the anchor
// and no longer from the whole view's corner.
struct DefinitionView {
    long double zoom = 1;
    long double centreX = 0.5L;
    long double centreY = 0.5L;
    std::vector<std::uint32_t> anchor = {};

    friend bool operator==(const DefinitionView&, const DefinitionView&) = default;
};

// The widest first line a width line or the renderer's --line-width takes, in pixels.
inline constexpr double kMostLineWidth = 1000;

// The width factor without a width factor line.
inline constexpr double kDefaultWidthFactor = 0.7;

// The largest zoom a view line or the renderer takes without an anchor.
inline constexpr long double kMaxViewZoom = 1e15L;

// The largest zoom an anchored view line or the renderer takes, and the largest offset of an
// anchored view's centre.
inline constexpr long double kMaxAnchoredZoom = 1e4000L;
inline constexpr long double kMaxAnchoredOffset = 1e6L;

// The view line of `view`: "view = zoom Z center X,Y", each number the shortest decimal text
// (a point, maybe an exponent) that reads back as the same long double, followed by
// " anchor A.B.C" (the address's indices joined by points) for an anchored view.
std::string ViewLineText(const DefinitionView& view);

// The view of the text after "view =" with its spaces removed ("zoomZcenterX,Y", maybe
// followed by "anchorA.B.C"): Z above 0 and up to kMaxViewZoom, X and Y from 0 to 1, each a
// decimal number with a point (never the locale's separator) and maybe an exponent; with an
// anchor, Z up to kMaxAnchoredZoom and X and Y within kMaxAnchoredOffset either way. Nullopt
// for any other text.
std::optional<DefinitionView> ConvertView(std::string_view text);

// Whether such a text has an anchor part whose address is no text of indices joined by
// points: the reader's "Invalid view anchor" rather than "Invalid view definition".
bool HasInvalidViewAnchor(std::string_view text);

// What the reader made of a definition. Origin and displacement stay texts exactly as
// written; they are absent (nullopt) when the definition has no valid line for them, and
// stay filled when a later line fails.
struct FractalDefinition {
    std::optional<std::string> originX;
    std::optional<std::string> originY;
    std::optional<std::string> displacement;
    std::string axiom;
    TRules rules;
    std::int32_t iterations = 0;
    // The 1-based text line the iterations were read from; empty until a valid iterations
    // line was read.
    std::optional<std::size_t> iterationsLine;
    double angle = 0.0;
    // The heading of the first step in degrees, from an optional heading line after the last
    // required one; 0 without it.
    double heading = 0.0;
    // With all letters enabled, the letters of the optional steps and moves lines after the
    // last required one: letters that draw a step as F does, and letters that move as G does.
    // Empty without them; every other letter draws nothing.
    std::string steps;
    std::string moves;
    // What each symbol does when drawn: the default roles, and the letters of `steps` and
    // `moves` as steps and moves, "|" as turning around and "!" as scaling the width where the
    // axiom or a transformation holds one. Filled for a definition read without error.
    SymbolRoles roles = SymbolRoles::Default();
    // From an optional seed line after the last required one: the rules of one variable are
    // then alternatives, one taken per occurrence (engine/random_rules.h); none without it.
    std::optional<std::uint32_t> seed;
    // The 1-based text line of the seed line; empty without one.
    std::optional<std::size_t> seedLine;
    // The weight of each rule, in their order, from an optional chances line; empty without
    // it, when every rule weighs 1.
    std::vector<std::uint32_t> chances;
    // From an optional view line: the view the definition was saved in while exploring;
    // none without it. It plays no part in the designed picture.
    std::optional<DefinitionView> view;
    // The 1-based text line of the view line; empty without one.
    std::optional<std::size_t> viewLine;
    // From an optional width line: the width in pixels of the first line in the whole view,
    // for views that draw lines at their width; none without it (1 pixel).
    std::optional<double> width;
    // From an optional width factor line: what each "!" multiplies the width by; none without
    // it (kDefaultWidthFactor).
    std::optional<double> widthFactor;
    // The 1-based text line of the last entry read as part of the definition (the last
    // required one or the last trailing one); empty after a fault.
    std::optional<std::size_t> lastLine;
    DefinitionError error;
};

// Whether the views of `definition` draw lines at their width by themselves: it has a width or
// width factor line, or its roles scale the width ("!" with all letters). Otherwise every line
// is one pixel wide unless asked otherwise.
bool DrawsWidths(const FractalDefinition& definition);

enum class NumeralKind { Integer, Real };

// The decimal separator of the C library's current locale (of this thread's, where it has
// one): what stands between the digits of 1.1 formatted with "%g". It may take more than one
// byte, as U+066B ARABIC DECIMAL SEPARATOR does; it is never empty.
std::string GetDecimalSeparator();

// True when every character is a digit or `separator`: none for Integer, at most one for
// Real. A separator of several bytes counts only whole; an empty one matches nothing. The
// empty text passes.
bool IsNumeric(
    std::string_view text, NumeralKind kind, std::string_view separator = GetDecimalSeparator());

// Decimal conversion of a text that passed IsNumeric(Integer): nullopt when empty, longer
// than 255 characters or above 2147483647. Leading zeros are allowed.
std::optional<std::int32_t> ConvertInteger(std::string_view text);

// Decimal conversion of a text that passed IsNumeric(Real) with `separator` as the decimal
// point; a missing side of the separator reads as 0. nullopt when empty or longer than 255
// characters, the separator counting as one. Correctly rounded, and independent of the
// process locale.
std::optional<double> ConvertReal(std::string_view text, std::string_view separator);

// The value of a seed: a decimal integer from 0 to 4294967295, leading zeros allowed;
// nullopt for any other text (the empty one, a sign, a point).
std::optional<std::uint32_t> ConvertSeed(std::string_view text);

// Reads the raw lines of a definition (UTF-8, byte by byte) with the three alphabet
// switches. Exactly one error is reported: the first in the order of the lines, with the line
// it belongs to. A rule fault (also "Invalid rule definition syntax") belongs to the rule line
// read last; a fault about an expected line belongs to the line found in its place, or to none
// when the definition ends before it.
FractalDefinition ReadDefinition(const std::vector<std::string>& lines, bool fMove, bool swapTurn,
    bool colourCodes, std::string_view separator = GetDecimalSeparator());

// The same with all the switches of Options > Alphabet. With `branches`, "[" and "]" are
// symbols of the axiom and the transformations, and the axiom and every transformation must
// be balanced on their own (CheckBranches, after the alphabet check of the same text).
//
// After the last required line (the angle line, or the iterations line when no angle is
// required, and then also after an angle line that stands there unrequired), an entry
// "heading=H" with H a real numeral that converts sets `heading`; any other entry there is
// ignored, and a heading entry whose value does not convert is the fault "Invalid heading
// definition". This holds with or without `branches`.
//
// There, in any order and each at most once (a second one ends the trailing entries, like
// any other entry), also stand "seed=N", N a decimal integer 0 .. 4294967295, and
// "chances=W1,W2,...", one integer numeral that converts per rule in their order, with a
// weight above 0 among the rules of every variable. Faults: "Invalid seed definition" and
// "Invalid chances definition", of the line they are about; so does "view=..." (ConvertView),
// whose fault is "Invalid view definition"; "width=W", W a real numeral above 0 and up to
// kMostLineWidth, and "width factor=K" ("widthfactor=K" once its spaces are removed), K a real
// numeral above 0 and up to 1, whose faults are "Invalid width definition" and "Invalid width
// factor definition".
//
// With `letters` every upper-case letter, "|" and "!" are symbols and variables too, and the
// trailing entries may also hold "steps=\"L...\"" and "moves=\"L...\"", quoted upper-case letters
// other than F and G, no letter in both: they set `steps` and `moves`. The trailing entries
// are read, in any order, while each begins with a trailing key not read yet; the first other
// entry (a second one of a key too) ends them, and what follows is ignored. Faults: "Invalid
// steps definition" and "Invalid moves definition", of their line. Without `letters` the
// steps and moves keys are not trailing keys.
FractalDefinition ReadDefinition(const std::vector<std::string>& lines,
    const AlphabetOptions& options, std::string_view separator = GetDecimalSeparator());

} // namespace ramivex

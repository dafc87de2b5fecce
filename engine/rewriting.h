#pragma once

#include "engine/alphabet.h"
#include "engine/colour.h"
#include "engine/definition_reader.h"
#include "engine/drawing_surface.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace ramivex {

// Called during a long drawing with the number of symbols of the final generation walked so
// far (out of GenerationLength); returning false cancels the drawing. It is called whenever
// the count passes a multiple of 2^20 symbols and once at the end; a stretch of the drawing
// that lies outside the area and is passed over in one jump reports once, with the count
// after it.
using ProgressCallback = std::function<bool(std::uint64_t symbolsDone)>;

enum class DrawOutcome { Finished, Cancelled };

// Everything DrawFractal takes besides the surface, in one record.
struct FractalJob {
    std::int32_t x0 = 0;
    std::int32_t y0 = 0;
    std::int32_t displacement = 0;
    std::int32_t iterations = 0;
    std::string axiom; // after the alphabet options
    TRules rules; // split by CheckRule
    double angle = 0.0;
    Colour drawColour = kBlack;
    Colour backColour = kBlack;
    double heading = 0.0; // degrees, the heading of the first step
};

// The job that draws `definition`, read without error, from (x0, y0) with steps of
// `displacement` pixels in `scheme`, with the definition's heading.
inline FractalJob JobOf(const FractalDefinition& definition, std::int32_t x0 = 0,
    std::int32_t y0 = 0, std::int32_t displacement = 0, ColourScheme scheme = { kBlack, kBlack })
{
    return { x0, y0, displacement, definition.iterations, definition.axiom, definition.rules,
        definition.angle, scheme.drawColour, scheme.backColour, definition.heading };
}

// Grows the axiom for `iterations` generations and draws the last one on a freshly cleared
// surface: the picture of drawing every generation in turn, each on a cleared surface. The
// generations are never built as strings: memory grows with the iterations and the rules,
// not with the string length. The caller has checked CheckRewritingBudget; a definition that
// fails it leaves the surface cleared and nothing drawn. Negative iterations count as 0. The
// rules are as CheckRule leaves them, with one-character variables; any other rule is
// ignored here and in the functions below.
void DrawFractal(DrawingSurface& surface, std::int32_t x0, std::int32_t y0,
    std::int32_t displacement, std::int32_t iterations, const std::string& axiom,
    const TRules& rules, double angle, Colour drawColour, Colour backColour);

// The same, with progress and cancel. After a cancel the surface holds what was drawn so far.
DrawOutcome DrawFractal(
    DrawingSurface& surface, const FractalJob& job, const ProgressCallback& progress);

// An error of kind DefinitionText when drawing the definition would need more than 256 MB
// of rewriting state (a rule that grows at every one of billions of generations, or rules
// that make strings of tens of millions of symbols in one generation), the turtle states that
// the deepest nesting of branches saves at once included; no error otherwise.
// Rules that do not grow pass at any number of iterations.
DefinitionError CheckRewritingBudget(
    const std::string& axiom, const TRules& rules, std::int32_t iterations);

// The number of symbols of the final generation, saturating at UINT64_MAX; computed
// without expanding it.
std::uint64_t GenerationLength(
    const std::string& axiom, const TRules& rules, std::int32_t iterations);

// How often each byte value occurs in the final generation, saturating at UINT64_MAX.
std::array<std::uint64_t, 256> GenerationSymbolCounts(
    const std::string& axiom, const TRules& rules, std::int32_t iterations);

// Streams the final generation to `sink` in chunks of at most 65536 symbols, in order; stops
// early, returning false, when `sink` returns false. Streams nothing and returns false for a
// definition that fails CheckRewritingBudget.
bool ExpandGeneration(const std::string& axiom, const TRules& rules, std::int32_t iterations,
    const std::function<bool(std::string_view chunk)>& sink);

} // namespace ramivex

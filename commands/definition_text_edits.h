#pragma once

#include "engine/definition_reader.h"
#include "engine/rewriting.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ramivex {

// Edits of the definition text that the window makes on its own: the removal of colour codes
// from an opened definition, and the rewriting of origin and displacement lines when a box
// has been edited. Lines are UTF-8 text without line ends.

// Removes the digits "0" to "9" from the axiom line and from every line of the rules block
// (comments at their ends included); every other line keeps its digits. A line counts only
// when its key starts in its first column; empty lines and lines beginning with "#" are
// never changed. The rules block runs from the line starting with "rules" through the first
// line that ends with "}" once its comment and trailing spaces are set aside, so a closing
// line with a trailing comment still ends the block.
void RemoveColorCodes(std::vector<std::string>& lines);

// The rewritten line, or nullopt when `line` is to be left untouched.
//
// A line is an origin line when, with all its spaces removed, it starts with "origin=(", and
// a displacement line when it starts with "displacement=", an iterations line when it starts
// with "iterations=", a seed line when it starts with "seed="; keys are case-sensitive. A
// rewritten line has lost all its spaces except the two around its first "=".

// Replaces the x value (between "origin=(" and the first comma) with `x`. An origin line
// without a comma, or without a ")" after its comma, is left untouched.
std::optional<std::string> RewriteOriginX(std::string_view line, std::string_view x);

// Replaces the y value (between the first comma and the first ")" after it) with `y`. An
// origin line without a comma, or without a ")" after its comma, is left untouched.
std::optional<std::string> RewriteOriginY(std::string_view line, std::string_view y);

// Replaces the value after "displacement=" with `displacement`. A comment behind the value
// stays behind the new one, from its "#" on and without its spaces.
std::optional<std::string> RewriteDisplacement(
    std::string_view line, std::string_view displacement);

// Replaces the value after "iterations=" with `iterations`. A comment behind the value stays
// as written, with the blanks before it, so that stepping the value leaves it alone.
std::optional<std::string> RewriteIterations(std::string_view line, std::string_view iterations);

// Replaces the value after "seed=" with `seed`, keeping a comment as RewriteIterations does.
std::optional<std::string> RewriteSeed(std::string_view line, std::string_view seed);

// `seed` raised by `step`, or nullopt when that leaves 0 ... 4294967295.
std::optional<std::uint32_t> SteppedSeed(std::uint32_t seed, int step);

// `iterations` raised by `step`, or nullopt when that leaves 0 ... 2147483647.
std::optional<std::int32_t> SteppedIterations(std::int32_t iterations, int step);

// The index of the line that gives the first entry the definition reader reads (the first
// line with anything before its first "#"), or the number of lines when there is none. In a
// definition with an origin, that is the origin line.
// `lines` with the view line of `view`: in place of the view line that `read` (the reader's
// result for `lines`) found, or else after the last line it read; `lines` as they are when
// the reader failed.
std::vector<std::string> WithViewLine(
    std::vector<std::string> lines, const FractalDefinition& read, const DefinitionView& view);

// The renderer's options for `view` of a picture of kDrawingWidth x kDrawingHeight:
// "--zoom Z --center X,Y", with the digits of the view line, and "--anchor A" after them for
// an anchored view.
std::string ViewArguments(const DefinitionView& view);

// The renderer's options for the switches of `alphabet` that differ from its defaults, such
// as "--branches --no-color-codes"; empty for none.
std::string AlphabetArguments(const AlphabetOptions& alphabet);

// The renderer's options for the start point and step length of `job`:
// "--x0 X --y0 Y --displacement D".
std::string StartArguments(const FractalJob& job);

std::size_t FirstEntryLine(const std::vector<std::string>& lines);

// An origin line and a displacement line in the compact form the rewrites give.
std::string OriginLine(std::string_view x, std::string_view y);
std::string DisplacementLine(std::string_view displacement);

} // namespace ramivex

// The window's own edits of the definition text, on any lines and any box texts: no line is
// lost or added, only digits leave a line in the colour-code removal, and the box rewrites
// keep everything but the value they replace. The new lines the window writes are read back
// by the definition reader as they were meant.

#include "commands/definition_text_edits.h"
#include "engine/definition_reader.h"
#include "fuzz/fuzz_input.h"

#include <algorithm>

namespace ramivex {
namespace {

std::string WithoutSpaces(std::string_view text)
{
    std::string result(text);
    std::erase(result, ' ');
    return result;
}

std::string WithoutDigits(std::string text)
{
    std::erase_if(text, [](char c) { return c >= '0' && c <= '9'; });
    return text;
}

bool HasDigit(std::string_view text)
{
    return text.find_first_of("0123456789") != text.npos;
}

void CheckRemoveColorCodes(const std::vector<std::string>& lines)
{
    const std::string shown = QuotedLines(lines);
    std::vector<std::string> cleaned = lines;
    RemoveColorCodes(cleaned);
    Require(cleaned.size() == lines.size(), "no line is lost or added", shown);
    bool keySeen = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& before = lines[i];
        const std::string& after = cleaned[i];
        Require(after == before || after == WithoutDigits(before),
            "a line keeps its digits or loses all of them, and nothing else", shown);
        if (before.empty() || before.front() == '#')
            Require(after == before, "empty lines and comment lines stay", shown);
        const bool key = before.starts_with("axiom") || before.starts_with("rules");
        if (key)
            Require(!HasDigit(after), "axiom and rules lines lose their digits", shown);
        keySeen = keySeen || key;
        if (!keySeen)
            Require(after == before, "lines before the axiom and rules stay", shown);
    }
    std::vector<std::string> twice = cleaned;
    RemoveColorCodes(twice);
    Require(twice == cleaned, "removing the colour codes again changes nothing", shown);
}

struct SplitOriginLine {
    std::string compact; // the line without spaces
    std::size_t comma = std::string::npos; // the first comma after the key
    std::size_t close = std::string::npos; // the first ")" after that comma
};

SplitOriginLine SplitOrigin(std::string_view line)
{
    SplitOriginLine origin { WithoutSpaces(line) };
    if (!origin.compact.starts_with("origin=("))
        return origin;
    origin.comma = origin.compact.find(',', 8);
    if (origin.comma != std::string::npos)
        origin.close = origin.compact.find(')', origin.comma);
    return origin;
}

// A value the boxes could hold after the user typed it: it holds none of the characters that
// delimit values in the line, so a second rewrite finds the same value again.
bool IsPlainValue(std::string_view value)
{
    return value.find_first_of(" ,)#=") == std::string_view::npos;
}

void CheckRewrites(const std::string& line, const std::string& x, const std::string& y)
{
    const std::string shown = Quoted(line) + " x " + Quoted(x) + " y " + Quoted(y);
    const SplitOriginLine origin = SplitOrigin(line);
    const bool hasValues = origin.close != std::string::npos;

    for (const bool rewriteX : { true, false }) {
        const std::string& value = rewriteX ? x : y;
        const std::optional<std::string> rewritten
            = rewriteX ? RewriteOriginX(line, value) : RewriteOriginY(line, value);
        Require(rewritten.has_value() == hasValues,
            "exactly the origin lines with both values are rewritten", shown);
        if (!rewritten)
            continue;
        Require(rewritten->starts_with("origin = ("), "a rewritten origin line has its key",
            shown + " -> " + Quoted(*rewritten));
        // Whatever stood behind the replaced value stays, without its spaces.
        const std::string kept = origin.compact.substr(rewriteX ? origin.comma : origin.close);
        Require(rewritten->ends_with(kept), "the text after the value stays",
            shown + " -> " + Quoted(*rewritten));
        if (!rewriteX) {
            const std::string before = origin.compact.substr(8, origin.comma + 1 - 8);
            Require(rewritten->substr(10).starts_with(before), "the x value stays",
                shown + " -> " + Quoted(*rewritten));
        }
        if (IsPlainValue(value)) {
            const auto again
                = rewriteX ? RewriteOriginX(*rewritten, value) : RewriteOriginY(*rewritten, value);
            Require(again == rewritten, "rewriting with the same value again changes nothing",
                shown + " -> " + Quoted(*rewritten));
        }
    }

    if (hasValues && IsPlainValue(x) && IsPlainValue(y)) {
        const auto xThenY = RewriteOriginY(*RewriteOriginX(line, x), y);
        const auto yThenX = RewriteOriginX(*RewriteOriginY(line, y), x);
        Require(xThenY == yThenX, "the x and y rewrites do not depend on their order", shown);
    }

    const std::string compact = WithoutSpaces(line);
    const std::optional<std::string> displacement = RewriteDisplacement(line, x);
    Require(displacement.has_value() == compact.starts_with("displacement="),
        "every displacement line is rewritten, and only those", shown);
    if (displacement) {
        Require(displacement->starts_with("displacement = " + x), "the new value follows the key",
            shown + " -> " + Quoted(*displacement));
        const std::size_t comment = compact.find('#', 13);
        if (comment != std::string::npos)
            Require(displacement->ends_with(compact.substr(comment)),
                "a comment behind the value stays", shown + " -> " + Quoted(*displacement));
        if (IsPlainValue(x))
            Require(RewriteDisplacement(*displacement, x) == displacement,
                "rewriting with the same value again changes nothing", shown);
    }
}

bool LeavesNoEntry(const std::string& line)
{
    return line.empty() || line.front() == '#';
}

// `b` read the lines of `a` without its first `dropped` ones, which left no entry: the same
// result, with every line of a fault `dropped` lines earlier.
bool SameRead(const FractalDefinition& a, const FractalDefinition& b, std::size_t dropped)
{
    DefinitionError shifted = b.error;
    if (shifted.line)
        *shifted.line += dropped;
    return a.originX == b.originX && a.originY == b.originY && a.displacement == b.displacement
        && a.axiom == b.axiom && a.rules == b.rules && a.iterations == b.iterations
        && a.error == shifted;
}

// The line the window puts a new origin into is the one the reader reads first.
void CheckFirstEntryLine(const std::vector<std::string>& lines)
{
    const std::string shown = QuotedLines(lines);
    const std::size_t first = FirstEntryLine(lines);
    Require(first <= lines.size(), "the first entry line is a line or the end", shown);
    for (std::size_t i = 0; i < first; ++i)
        Require(LeavesNoEntry(lines[i]), "the lines before the first entry leave none", shown);
    if (first < lines.size())
        Require(!LeavesNoEntry(lines[first]), "the first entry line leaves an entry", shown);
    const std::vector<std::string> rest(
        lines.begin() + static_cast<std::ptrdiff_t>(first), lines.end());
    Require(SameRead(ReadDefinition(lines, false, false, true, "."),
                ReadDefinition(rest, false, false, true, "."), first),
        "the reader reads nothing before the first entry line", shown);
}

std::string DigitsOf(std::string_view text)
{
    std::string digits;
    for (const char c : text) {
        if (c >= '0' && c <= '9' && digits.size() < 3)
            digits += c;
    }
    return digits;
}

// Lines made from the boxes' values (digits, at most three) go back into the boxes: the
// reader finds the values in them, and a rewrite with other values gives the line those
// values make.
void CheckNewLines(std::string_view xText, std::string_view yText)
{
    const std::string x = DigitsOf(xText);
    const std::string y = DigitsOf(yText);
    const std::string shown = "x " + Quoted(x) + " y " + Quoted(y);
    const std::string origin = OriginLine(x, y);
    const std::string displacement = DisplacementLine(x);
    Require(
        RewriteOriginX(origin, y) == OriginLine(y, y), "a new origin line takes a new x", shown);
    Require(
        RewriteOriginY(origin, x) == OriginLine(x, x), "a new origin line takes a new y", shown);
    Require(RewriteDisplacement(displacement, y) == DisplacementLine(y),
        "a new displacement line takes a new value", shown);

    const FractalDefinition read = ReadDefinition(
        { origin, displacement, "axiom = \"F\"", "rules = {\"F\":\"F\"}", "iterations = 1" }, false,
        false, true, ".");
    if (y.empty()) {
        Require(read.error.message == "Invalid origin definition", "an origin without y is refused",
            shown);
    } else {
        Require(!read.error.IsError() && read.originX == x && read.originY == y
                && read.displacement == x,
            "the reader finds the values of new lines", shown + "\n" + read.error.message);
    }
}

} // namespace
} // namespace ramivex

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace ramivex;
    FuzzInput input(data, size);
    const std::string x = input.Until('\n');
    const std::string y = input.Until('\n');
    const std::vector<std::string> lines = input.RestSplit('\n');
    CheckRemoveColorCodes(lines);
    CheckFirstEntryLine(lines);
    CheckNewLines(x, y);
    for (const std::string& line : lines)
        CheckRewrites(line, x, y);
    return 0;
}

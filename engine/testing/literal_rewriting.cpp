#include "engine/testing/literal_rewriting.h"

#include "engine/turtle.h"

#include <cctype>

namespace ramivex::testing {

namespace {

std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to)
{
    std::string result;
    std::size_t position = 0;
    while (true) {
        const std::size_t found = text.find(from, position);
        if (found == std::string::npos)
            break;
        result.append(text, position, found - position);
        result += to;
        position = found + from.size();
    }
    result.append(text, position, std::string::npos);
    return result;
}

std::string Cased(std::string text, int (*convert)(int))
{
    for (char& c : text)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            c = static_cast<char>(convert(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

std::vector<std::string> LiteralGenerations(
    const std::string& axiom, const TRules& rules, std::int32_t iterations, std::size_t lengthLimit)
{
    std::vector<std::string> generations { axiom };
    for (std::int32_t generation = 1;
         generation <= iterations && generations.back().size() <= lengthLimit; ++generation) {
        std::string text = generations.back();
        for (const TRule& rule : rules)
            text = ReplaceAll(text, rule.Variable, Cased(rule.Transformation, std::tolower));
        generations.push_back(Cased(text, std::toupper));
    }
    return generations;
}

void LiteralDrawFractal(DrawingSurface& surface, std::int32_t x0, std::int32_t y0,
    std::int32_t displacement, std::int32_t iterations, const std::string& axiom,
    const TRules& rules, double angle, Colour drawColour, Colour backColour)
{
    for (const std::string& generation : LiteralGenerations(axiom, rules, iterations))
        DrawString(surface, generation, displacement, x0, y0, angle, drawColour, backColour);
}

} // namespace ramivex::testing

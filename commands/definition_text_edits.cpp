#include "commands/definition_text_edits.h"

#include <algorithm>
#include <limits>

namespace ramivex {

namespace {

constexpr std::string_view kOriginKey = "origin=(";
constexpr std::string_view kDisplacementKey = "displacement=";
constexpr std::string_view kIterationsKey = "iterations=";
constexpr std::string_view kSeedKey = "seed=";

std::string WithoutSpaces(std::string_view line)
{
    std::string result(line);
    std::erase(result, ' ');
    return result;
}

// A compact line whose key ends with its first "=": that "=" becomes " = ".
std::string SpacedKey(std::string compact)
{
    const std::size_t equals = compact.find('=');
    compact.replace(equals, 1, " = ");
    return compact;
}

// The line with the value after `key` replaced by `value`; a comment behind the old value stays
// behind the new one, from its "#" on and without its spaces.
std::optional<std::string> RewriteValue(
    std::string_view line, std::string_view key, std::string_view value)
{
    const std::string compact = WithoutSpaces(line);
    if (!compact.starts_with(key))
        return std::nullopt;
    const std::size_t comment = compact.find('#', key.size());
    std::string result(key);
    result += value;
    if (comment != std::string::npos)
        result += std::string_view(compact).substr(comment);
    return SpacedKey(std::move(result));
}

bool EndsBlock(std::string_view line)
{
    line = line.substr(0, line.find('#'));
    while (!line.empty() && line.back() == ' ')
        line.remove_suffix(1);
    return !line.empty() && line.back() == '}';
}

// The positions of the first comma and of the first ")" after it in a compact origin line,
// or nullopt when the line has no such pair.
struct OriginParts {
    std::size_t comma;
    std::size_t close;
};

std::optional<OriginParts> SplitOrigin(const std::string& compact)
{
    if (!compact.starts_with(kOriginKey))
        return std::nullopt;
    const std::size_t comma = compact.find(',', kOriginKey.size());
    if (comma == std::string::npos)
        return std::nullopt;
    const std::size_t close = compact.find(')', comma);
    if (close == std::string::npos)
        return std::nullopt;
    return OriginParts { comma, close };
}

} // namespace

void RemoveColorCodes(std::vector<std::string>& lines)
{
    bool axiomSeen = false;
    bool inRules = false;
    for (std::string& line : lines) {
        if (line.empty() || line.front() == '#')
            continue;
        if (line.starts_with("axiom"))
            axiomSeen = true;
        else if (line.starts_with("rules"))
            inRules = true;
        bool clean = false;
        if (axiomSeen) {
            clean = true;
            axiomSeen = false;
        }
        if (inRules) {
            clean = true;
            if (EndsBlock(line))
                inRules = false;
        }
        if (clean)
            std::erase_if(line, [](char c) { return c >= '0' && c <= '9'; });
    }
}

std::optional<std::string> RewriteOriginX(std::string_view line, std::string_view x)
{
    const std::string compact = WithoutSpaces(line);
    const std::optional<OriginParts> parts = SplitOrigin(compact);
    if (!parts)
        return std::nullopt;
    std::string result(kOriginKey);
    result += x;
    result += std::string_view(compact).substr(parts->comma);
    return SpacedKey(std::move(result));
}

std::optional<std::string> RewriteOriginY(std::string_view line, std::string_view y)
{
    const std::string compact = WithoutSpaces(line);
    const std::optional<OriginParts> parts = SplitOrigin(compact);
    if (!parts)
        return std::nullopt;
    std::string result = compact.substr(0, parts->comma + 1);
    result += y;
    result += std::string_view(compact).substr(parts->close);
    return SpacedKey(std::move(result));
}

std::optional<std::string> RewriteDisplacement(std::string_view line, std::string_view displacement)
{
    return RewriteValue(line, kDisplacementKey, displacement);
}

namespace {

// The line with the value after `key` replaced by `value`; a comment behind the value stays
// as written, with the blanks before it.
std::optional<std::string> RewriteSteppedValue(
    std::string_view line, std::string_view key, std::string_view value)
{
    std::size_t comment = std::min(line.find('#'), line.size());
    while (comment > 0 && line[comment - 1] == ' ')
        --comment;
    if (!WithoutSpaces(line.substr(0, comment)).starts_with(key))
        return std::nullopt;
    std::string result = SpacedKey(std::string(key));
    result += value;
    result += line.substr(comment);
    return result;
}

} // namespace

std::optional<std::string> RewriteIterations(std::string_view line, std::string_view iterations)
{
    return RewriteSteppedValue(line, kIterationsKey, iterations);
}

std::optional<std::string> RewriteSeed(std::string_view line, std::string_view seed)
{
    return RewriteSteppedValue(line, kSeedKey, seed);
}

std::optional<std::uint32_t> SteppedSeed(std::uint32_t seed, int step)
{
    const std::int64_t stepped = std::int64_t { seed } + step;
    if (stepped < 0 || stepped > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    return static_cast<std::uint32_t>(stepped);
}

std::optional<std::int32_t> SteppedIterations(std::int32_t iterations, int step)
{
    const std::int64_t stepped = std::int64_t { iterations } + step;
    if (stepped < 0 || stepped > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(stepped);
}

std::size_t FirstEntryLine(const std::vector<std::string>& lines)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find('#') != 0 && !lines[i].empty())
            return i;
    }
    return lines.size();
}

std::string OriginLine(std::string_view x, std::string_view y)
{
    return "origin = (" + std::string(x) + "," + std::string(y) + ")";
}

std::string DisplacementLine(std::string_view displacement)
{
    return "displacement = " + std::string(displacement);
}

std::vector<std::string> WithViewLine(
    std::vector<std::string> lines, const FractalDefinition& read, const DefinitionView& view)
{
    if (read.viewLine && *read.viewLine <= lines.size())
        lines[*read.viewLine - 1] = ViewLineText(view);
    else if (read.lastLine && *read.lastLine <= lines.size())
        lines.insert(
            lines.begin() + static_cast<std::ptrdiff_t>(*read.lastLine), ViewLineText(view));
    return lines;
}

std::string ViewArguments(const DefinitionView& view)
{
    // The view line's numbers are the options' values: "view = zoom Z center X,Y", maybe
    // followed by " anchor A".
    const std::string line = ViewLineText(view);
    const std::size_t zoom = line.find("zoom ");
    const std::size_t centre = line.find(" center ");
    const std::size_t anchor = line.find(" anchor ");
    std::string arguments = "--zoom " + line.substr(zoom + 5, centre - zoom - 5) + " --center "
        + line.substr(
            centre + 8, anchor == std::string::npos ? std::string::npos : anchor - centre - 8);
    if (anchor != std::string::npos)
        arguments += " --anchor " + line.substr(anchor + 8);
    return arguments;
}

std::string AlphabetArguments(const AlphabetOptions& alphabet)
{
    std::string arguments;
    const auto add = [&arguments](bool on, std::string_view option) {
        if (!on)
            return;
        if (!arguments.empty())
            arguments += ' ';
        arguments += option;
    };
    add(alphabet.branches, "--branches");
    add(alphabet.fMove, "--f-move");
    add(alphabet.swapTurn, "--swap-turn");
    add(!alphabet.colourCodes, "--no-color-codes");
    return arguments;
}

std::string StartArguments(const FractalJob& job)
{
    return "--x0 " + std::to_string(job.x0) + " --y0 " + std::to_string(job.y0) + " --displacement "
        + std::to_string(job.displacement);
}

} // namespace ramivex

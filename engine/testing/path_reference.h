#pragma once

// The ideal path walked symbol by symbol from the whole final generation, with nothing
// passed and no summary: what explore views are checked against.

#include "engine/explore_view.h"
#include "engine/rewriting.h"
#include "engine/turtle.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ramivex::testing {

// The walk of the ideal path over symbols handed to it in pieces: calls line(from, to, code,
// thinning) for every "F" in order (and every symbol that job.roles makes a step; "|" turns
// around), code -1 for the first colour, thinning the number of "!" in force (job.roles
// making them scale the width), which "[" saves and "]" brings back.
class IdealPathWalk {
public:
    using WideLine = std::function<void(const Vector2&, const Vector2&, int, int)>;

    IdealPathWalk(const FractalJob& job, WideLine line)
        : job_(job)
        , line_(std::move(line))
        , colourMode_(job.drawColour == job.backColour)
        , heading_(job.heading)
    {
    }

    // The nesting level of "[" the walk is at.
    std::size_t Nesting() const { return saved_.size(); }

    IdealPathWalk(
        const FractalJob& job, std::function<void(const Vector2&, const Vector2&, int)> line)
        : IdealPathWalk(
            job, [line = std::move(line)](const Vector2& from, const Vector2& to, int code, int) {
                line(from, to, code);
            })
    {
    }

    void Walk(std::string_view symbols)
    {
        for (const char written : symbols) {
            // The letters that the job makes steps or moves walk as F and G.
            const SymbolRole role = job_.roles.Of(written);
            const char symbol
                = role == SymbolRole::Step ? 'F' : (role == SymbolRole::Move ? 'G' : written);
            if (role == SymbolRole::TurnAround) {
                heading_ = TurnedHeading(heading_, 180.0, '-');
            } else if (role == SymbolRole::ScaleWidth) {
                ++thinning_;
            } else if (symbol == '[') {
                saved_.push_back({ at_, heading_, code_, thinning_ });
            } else if (symbol == ']') {
                if (!saved_.empty()) {
                    at_ = saved_.back().at;
                    heading_ = saved_.back().heading;
                    code_ = saved_.back().code;
                    thinning_ = saved_.back().thinning;
                    saved_.pop_back();
                }
            } else if (symbol == 'F' || symbol == 'G') {
                const Direction d = DirectionOf(heading_);
                const Vector2 to { at_.x + d.cos, at_.y - d.sin };
                if (symbol == 'F')
                    line_(at_, to, code_, thinning_);
                at_ = to;
            } else if (symbol == '+' || symbol == '-') {
                heading_ = TurnedHeading(heading_, job_.angle, symbol);
            } else if (colourMode_ && symbol >= '0' && symbol <= '9') {
                code_ = symbol - '0';
            }
        }
    }

private:
    struct Saved {
        Vector2 at;
        double heading;
        int code;
        int thinning;
    };

    const FractalJob& job_;
    WideLine line_;
    bool colourMode_;
    Vector2 at_;
    double heading_;
    int code_ = -1;
    int thinning_ = 0;
    std::vector<Saved> saved_;
};

// Calls line(from, to, code) for every "F" of the final generation in order, code -1 for the
// first colour; false when the job fails the rewriting budget.
inline bool WalkIdealPath(
    const FractalJob& job, const std::function<void(const Vector2&, const Vector2&, int)>& line)
{
    IdealPathWalk walk(job, line);
    // The generation as the symbols its bytes stand for.
    return ExpandGeneration(
        Rewriting(job, Rewriting::Use::DrawAndExpand), [&](std::string_view chunk) {
            walk.Walk(chunk);
            return true;
        });
}

// Calls line(from, to, colour) for every "F" of the final generation in order, in the colour
// `colours` gives it: the scheme's (the code's palette colour in colour mode, else the line
// colour), or the palette at line i of n at i / (n - 1) along the path, or at nesting level
// l at l / the deepest level a line lies at (0 where that is 0). Walks the generation twice:
// once to count, once to draw.
inline bool WalkIdealPathColoured(const FractalJob& job, const ViewColours& colours,
    const std::function<void(const Vector2&, const Vector2&, Colour)>& line)
{
    const bool colourMode = job.drawColour == job.backColour;
    const Colour first = colourMode ? kLime : job.drawColour;
    std::uint64_t lines = 0;
    std::size_t deepest = 0;
    const IdealPathWalk* walking = nullptr;
    const auto walkWith = [&job](IdealPathWalk& walk) {
        return ExpandGeneration(
            Rewriting(job, Rewriting::Use::DrawAndExpand), [&](std::string_view chunk) {
                walk.Walk(chunk);
                return true;
            });
    };
    IdealPathWalk counting(job, [&](const Vector2&, const Vector2&, int) {
        ++lines;
        deepest = std::max(deepest, walking->Nesting());
    });
    walking = &counting;
    if (!walkWith(counting))
        return false;
    std::uint64_t index = 0;
    IdealPathWalk drawing(job, [&](const Vector2& from, const Vector2& to, int code) {
        long double position = 0;
        switch (colours.by) {
        case LineColours::Scheme:
            line(from, to, code >= 0 ? ColourPalette[static_cast<std::size_t>(code)] : first);
            ++index;
            return;
        case LineColours::Path:
            position = lines > 1
                ? static_cast<long double>(index) / static_cast<long double>(lines - 1)
                : 0;
            break;
        case LineColours::Depth:
            position = deepest > 0
                ? static_cast<long double>(walking->Nesting()) / static_cast<long double>(deepest)
                : 0;
            break;
        }
        line(from, to, PaletteColour(colours, first, position));
        ++index;
    });
    walking = &drawing;
    return walkWith(drawing);
}

// The same with the number of "!" in force at each line: line(from, to, code, thinning).
inline bool WalkIdealPath(const FractalJob& job, const IdealPathWalk::WideLine& line)
{
    IdealPathWalk walk(job, line);
    return ExpandGeneration(
        Rewriting(job, Rewriting::Use::DrawAndExpand), [&](std::string_view chunk) {
            walk.Walk(chunk);
            return true;
        });
}

// The width in pixels of a line with `thinning` "!" in force in a view whose first line is
// `first` pixels wide: first * factor^thinning, but never below one pixel.
inline double ReferenceLineWidth(double first, double factor, int thinning)
{
    return std::max(1.0, first * std::pow(factor, thinning));
}

// The box of every drawn line's end points, walked in full.
inline PathBox FullPathBox(const FractalJob& job)
{
    PathBox box;
    const auto include = [&box](const Vector2& p) {
        if (box.empty) {
            box = { false, p, p };
            return;
        }
        box.low = { std::min(box.low.x, p.x), std::min(box.low.y, p.y) };
        box.high = { std::max(box.high.x, p.x), std::max(box.high.y, p.y) };
    };
    WalkIdealPath(job, [&](const Vector2& from, const Vector2& to, int) {
        include(from);
        include(to);
    });
    return box;
}

// A random job of a few short rules over F G + - X Y Z and colour codes, at an angle from
// a list that holds drifting ones, with as many iterations as stay below `maxSymbols`.
inline FractalJob RandomJob(std::mt19937& random, std::uint64_t maxSymbols)
{
    const std::string variables = "FG+-XYZ";
    const std::string symbols = "FFFG+-+-XYZ0123";
    const double angles[] = { 90.0, 60.0, 45.0, 30.0, 120.0, 25.7, 1000.0, 0.0, 360.0, 137.5 };
    const auto below = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    FractalJob job;
    for (std::size_t i = 1 + below(3); i > 0; --i)
        job.axiom += symbols[below(symbols.size())];
    for (std::size_t i = 1 + below(4); i > 0; --i) {
        std::string transformation;
        for (std::size_t k = below(9); k > 0; --k)
            transformation += symbols[below(symbols.size())];
        job.rules.push_back({ "\"" + transformation + "\"",
            std::string(1, variables[below(variables.size())]), transformation });
    }
    job.angle = angles[below(std::size(angles))];
    job.drawColour = below(3) == 0 ? kWhite : kBlack;
    job.backColour = kBlack;
    while (job.iterations < 30
        && GenerationLength(job.axiom, job.rules, job.iterations + 1) < maxSymbols)
        ++job.iterations;
    return job;
}

// `job` with up to two balanced pairs of brackets put into the axiom and into every
// transformation, and a heading of the first step from a list; the rules' texts follow, and
// the iterations fall while the final generation has `maxSymbols` symbols or more.
inline FractalJob WithBranches(std::mt19937& random, FractalJob job, std::uint64_t maxSymbols)
{
    const auto below = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    const auto bracket = [&](std::string& text) {
        for (std::size_t pairs = below(3); pairs > 0; --pairs) {
            const std::size_t open = below(text.size() + 1);
            const std::size_t close = open + below(text.size() - open + 1);
            text.insert(close, 1, ']');
            text.insert(open, 1, '[');
        }
    };
    bracket(job.axiom);
    for (TRule& rule : job.rules) {
        bracket(rule.Transformation);
        rule.Text = "\"" + rule.Transformation + "\"";
    }
    const double headings[] = { 0.0, 90.0, 270.0, 33.0, 180.0 };
    job.heading = headings[below(std::size(headings))];
    while (
        job.iterations > 0 && GenerationLength(job.axiom, job.rules, job.iterations) >= maxSymbols)
        --job.iterations;
    return job;
}

} // namespace ramivex::testing

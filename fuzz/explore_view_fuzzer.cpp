// Explore views against the full walk of the same view: for small rule sets, colour codes and
// drifting angles, the whole view and a zoom drawn with the level of detail must differ from
// the picture of every step in few pixels, none more than a pixel from the other's ink (see
// canvas/testing/picture_difference.h); and the whole view's box must be the box of the path
// walked in full. An input may go on with branches: two balanced pairs of brackets put into
// the axiom and every transformation, and a heading of the first step; and then with lines at
// their width: "!" put into the axiom and the transformations, a first width and a factor.

#include "canvas/testing/picture_difference.h"
#include "engine/explore_view.h"
#include "engine/testing/path_reference.h"
#include "fuzz/fuzz_input.h"

#include <array>
#include <cmath>

namespace ramivex {
namespace {

constexpr std::string_view kVariables = "FG+-XYZ";
constexpr std::string_view kSymbols = "FG+-XYZ0123";
constexpr std::array<double, 8> kAngles { 90.0, 60.0, 45.0, 25.7, 1000.0, 0.0, 120.0, 137.5 };
constexpr std::array<double, 4> kHeadings { 0.0, 90.0, 270.0, 33.0 };
constexpr std::array<double, 4> kFirstWidths { 1.5, 3.0, 6.0, 14.0 };
constexpr std::array<double, 3> kWidthFactors { 0.5, 0.7, 0.9 };
// A full walk of more symbols than this takes too long for a run.
constexpr std::uint64_t kMostSymbols = 30000;

FractalJob Decode(FuzzInput& input)
{
    FractalJob job;
    for (std::size_t i = 1 + input.Below(3); i > 0; --i)
        job.axiom += kSymbols[input.Below(kSymbols.size())];
    for (std::size_t i = 1 + input.Below(3); i > 0; --i) {
        std::string transformation;
        for (std::size_t k = input.Below(9); k > 0; --k)
            transformation += kSymbols[input.Below(kSymbols.size())];
        job.rules.push_back({ "\"" + transformation + "\"",
            std::string(1, kVariables[input.Below(kVariables.size())]), transformation });
    }
    job.angle = kAngles[input.Below(kAngles.size())];
    job.drawColour = input.Below(2) == 0 ? kWhite : kBlack;
    job.backColour = kBlack;
    const auto wanted = static_cast<std::int32_t>(input.Below(16));
    while (job.iterations < wanted
        && GenerationLength(job.axiom, job.rules, job.iterations + 1) <= kMostSymbols)
        ++job.iterations;
    return job;
}

// Two balanced pairs of brackets put into `symbols` where the input says: each opens before
// one position and closes after another at or beyond it, so pairs nest or follow each other.
void PutBranches(FuzzInput& input, std::string& symbols)
{
    for (int pair = 0; pair < 2; ++pair) {
        const std::size_t open = input.Below(symbols.size() + 1);
        const std::size_t close = open + input.Below(symbols.size() - open + 1);
        symbols.insert(close, 1, ']');
        symbols.insert(open, 1, '[');
    }
}

// Inputs that end before this draw without branches, as before branches existed.
void DecodeBranches(FuzzInput& input, FractalJob& job)
{
    if (input.Byte() % 2 == 0)
        return;
    PutBranches(input, job.axiom);
    for (TRule& rule : job.rules) {
        PutBranches(input, rule.Transformation);
        rule.Text = "\"" + rule.Transformation + "\"";
    }
    job.heading = kHeadings[input.Below(kHeadings.size())];
    while (
        job.iterations > 0 && GenerationLength(job.axiom, job.rules, job.iterations) > kMostSymbols)
        --job.iterations;
}

// Inputs that end before this draw thin lines, as before widths existed. Returns the first
// line's width in the whole view, 0 for thin lines.
double DecodeWidths(FuzzInput& input, FractalJob& job)
{
    if (input.Byte() % 2 == 0)
        return 0;
    const auto thin = [&input](std::string& symbols) {
        for (std::size_t marks = 1 + input.Below(3); marks > 0; --marks)
            symbols.insert(input.Below(symbols.size() + 1), 1, '!');
    };
    thin(job.axiom);
    for (TRule& rule : job.rules) {
        thin(rule.Transformation);
        rule.Text = "\"" + rule.Transformation + "\"";
    }
    job.roles.Set('!', SymbolRole::ScaleWidth);
    while (
        job.iterations > 0 && GenerationLength(job.axiom, job.rules, job.iterations) > kMostSymbols)
        --job.iterations;
    job.widthFactor = kWidthFactors[input.Below(kWidthFactors.size())];
    job.lineWidth = kFirstWidths[input.Below(kFirstWidths.size())];
    return job.lineWidth;
}

std::string Shown(const FractalJob& job)
{
    std::string text = "axiom " + Quoted(job.axiom) + " angle " + std::to_string(job.angle)
        + " heading " + std::to_string(job.heading) + " iterations "
        + std::to_string(job.iterations) + " width " + std::to_string(job.lineWidth) + " factor "
        + std::to_string(job.widthFactor) + "\n";
    for (const TRule& rule : job.rules)
        text += Quoted(rule.Variable) + " -> " + Quoted(rule.Transformation) + "\n";
    return text;
}

void CheckBox(const FractalJob& job, const PathBox& box)
{
    const PathBox full = testing::FullPathBox(job);
    Require(box.empty == full.empty, "whole view box empty as the full path's", Shown(job));
    if (full.empty)
        return;
    const Coordinate size
        = std::max({ full.high.x - full.low.x, full.high.y - full.low.y, Coordinate { 1 } });
    const Coordinate tolerance = size * 1e-12L;
    Require(std::fabs(box.low.x - full.low.x) <= tolerance
            && std::fabs(box.low.y - full.low.y) <= tolerance
            && std::fabs(box.high.x - full.high.x) <= tolerance
            && std::fabs(box.high.y - full.high.y) <= tolerance,
        "whole view box equals the full path's", Shown(job));
}

// Every pixel must be within one pixel of the other picture's ink. The share of differing
// pixels is held to 2 % here, not the 0.5 % the tests hold samples and random rule sets to:
// lines broken by moves at every scale (dashes of dashes) reach about 1.3 %, as strokes
// that overlap at their smooth ends add up where one line of the level of detail does not.
void CheckView(const FractalJob& job, const ExploreView& view, double lineWidth)
{
    const testing::PictureDifference difference
        = testing::LevelOfDetailAgainstFullWalk(job, view, Smoothing::Antialiased, lineWidth);
    Require(difference.differingShare <= 0.02 && difference.outOfPlace == 0,
        "level of detail draws as the full walk",
        Shown(job) + "differing " + std::to_string(difference.differing) + ", out of place "
            + std::to_string(difference.outOfPlace));
}

} // namespace
} // namespace ramivex

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace ramivex;
    FuzzInput input(data, size);
    FractalJob job = Decode(input);
    const double zoom = 1.0 + static_cast<double>(input.Byte()) / 4.0;
    const double x = static_cast<double>(input.Byte()) / 255.0;
    const double y = static_cast<double>(input.Byte()) / 255.0;
    DecodeBranches(input, job);
    const double lineWidth = DecodeWidths(input, job);
    if (CheckRewritingBudget(job.axiom, job.rules, job.iterations).IsError())
        return 0;
    PathBox box;
    WholePathBox(job, box);
    CheckBox(job, box);
    const ExploreView whole = WholeView(box, 120, 90);
    CheckView(job, whole, lineWidth);
    const ExploreView zoomed = ZoomedView(whole, zoom, x, y);
    CheckView(job, zoomed, ZoomedLineWidth(lineWidth, zoomed, whole));
    return 0;
}

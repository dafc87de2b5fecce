// Speed and memory of drawing a fractal: the rewriting, the turtle and the bitmap together,
// as the window and the renderer draw, next to the parts alone.
//
// For every workload and generation it prints the symbols of the generation and, for
//   draw     DrawFractal onto a 1000 x 650 bitmap, as the renderer does: seconds, symbols
//            per second, and the peak memory of a process that does only that;
//   plain    the same with every symbol walked, passing over nothing (up to 16 Gi symbols);
//   progress the same with a progress callback, as the window does (up to 4 Gi symbols);
//   rewrite  the rewriting alone, the symbols streamed and counted;
//   walk     DrawString over the generation already held in memory (built beforehand, not
//            timed), where it fits in 1 GB.
// Each measurement runs in a process of its own, so that the peak memory is its own. The
// machine may be busy with other work: the best of a few runs is the figure to compare.
//
// A second table shows deep generations, almost all outside the area: the time and peak
// memory of DrawFractal, the share of symbols passed over without walking them, and the
// plain walk where it takes less than about a minute.
//
// Another shows drawings that pass over subtrees that draw nothing (chains of turns, at any
// depth) or draw nothing new (a drawing folded onto itself).
//
// A last table shows branches ("[" and "]"): the plain walk of trees of over 10^8 symbols drawn
// wholly inside the area against the same strings with the brackets replaced by symbols that do
// nothing, and a plant mostly outside the area drawn with and without passing over, beside its flat
// twin. Whether every line of a walk lies inside the area is checked by a walk of its own (not
// timed). The fair pair is tree-120 and tree-120-flat: at 120 degrees the tree without its restores
// stays within some 30 pixels of its start, so both walk the same symbols, draw the same number of
// lines in the same three directions, and draw all of them inside the area; only the brackets
// differ.

#include "bench/child_timing.h"
#include "engine/drawing_area.h"
#include "engine/internal/drawing_walk.h"
#include "engine/internal/generation_map.h"
#include "engine/rewriting.h"
#include "engine/turtle.h"
#include "raster/bitmap.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace ramivex {
namespace {

struct Workload {
    const char* name;
    std::string axiom;
    TRules rules;
    double angle;
    std::int32_t x0;
    std::int32_t y0;
    std::vector<std::int32_t> generations;
    std::int32_t displacement = 2;
    double heading = 0.0;
};

TRule Rule(const char* variable, const char* transformation)
{
    return { std::string("\"") + transformation + "\"", variable, transformation };
}

std::vector<Workload> Workloads()
{
    return {
        { "koch", "F", { Rule("F", "F+F-F-F+F") }, 90.0, 10, 600, { 8, 10, 11, 12, 13, 14 } },
        { "dragon", "FX", { Rule("X", "X+YF+"), Rule("Y", "-FX-Y") }, 90.0, 500, 325,
            { 16, 20, 24, 26, 28 } },
        { "hilbert", "X", { Rule("X", "-YF+XFX+FY-"), Rule("Y", "+XF-YFY-FX+") }, 90.0, 10, 640,
            { 8, 10, 12, 13, 14 } },
        { "sierpinski", "XF", { Rule("X", "YF+XF+Y"), Rule("Y", "XF-YF-X") }, 60.0, 10, 640,
            { 10, 14, 16, 18 } },
    };
}

std::vector<Workload> DeepWorkloads()
{
    std::vector<Workload> deep = Workloads();
    deep[0].generations = { 14, 16, 20 };
    deep[1].generations = { 30, 40 };
    deep[2].generations = { 16, 20 };
    deep[3].generations = { 20, 30 };
    return deep;
}

// Drawings where little or nothing can be passed over: the cost of trying.
std::vector<Workload> HardWorkloads()
{
    const TRule koch = Rule("F", "F+F-F-F+F");
    return {
        // Every step has length 0: every box is the start point, inside the area.
        { "koch-still", "F", { koch }, 90.0, 500, 325, { 11, 12 }, 0 },
        // Headings that drift in floating point: thousands of heading values.
        { "koch-25.7", "F", { koch }, 25.7, 500, 325, { 11, 12 } },
        // Steps of 60 degrees and length 3 come within a hair of halfway.
        { "sierp-D3", "XF", { Rule("X", "YF+XF+Y"), Rule("Y", "XF-YF-X") }, 60.0, 10, 640,
            { 16, 18 }, 3 },
    };
}

// Drawings that pass over what draws nothing, or over what draws again what is drawn.
std::vector<Workload> PassOverWorkloads()
{
    // "+" doubles 25 times over in each generation.
    const std::vector<TRule> doublings(25, Rule("+", "++"));
    return {
        { "turns", "+F", doublings, 90.0, 500, 325, { 2, 10000000 }, 5 },
        { "turns-7.5", "+F", doublings, 7.5, 500, 325, { 2, 10000000 }, 5 },
        { "turns-only", "+", doublings, 90.0, 500, 325, { 14000000 }, 5 },
        // Every step of Koch folded at 180 degrees lands on the same 3 pixels.
        { "koch-fold", "F", { Rule("F", "F+F-F-F+F") }, 180.0, 500, 325, { 12, 13 } },
    };
}

// Trees of branches. The binary tree's branches go no farther than 2 steps a generation, so
// at 25 generations it stays within 100 pixels of its start.
std::vector<Workload> BranchWorkloads()
{
    const std::vector<TRule> plant { Rule("X", "F+[[X]-X]-F[-FX]+X"), Rule("F", "FF") };
    return {
        { "tree-in", "X", { Rule("X", "F[+X]F[-X]") }, 30.0, 500, 325, { 24, 25 }, 2, 90.0 },
        // The same strings with "V" and "W" in place of the brackets: no restores, and the
        // walk wanders off the area, where lines cost less: not a fair comparison.
        { "tree-flat", "X", { Rule("X", "FV+XWFV-XW") }, 30.0, 500, 325, { 24, 25 }, 2, 90.0 },
        // At 120 degrees both stay inside (the flat walk's displacement over a subtree no
        // longer doubles each generation): the fair comparison.
        { "tree-120", "X", { Rule("X", "F[+X]F[-X]") }, 120.0, 500, 325, { 24, 25 }, 2, 90.0 },
        { "tree-120-flat", "X", { Rule("X", "FV+XWFV-XW") }, 120.0, 500, 325, { 24, 25 }, 2, 90.0 },
        // The fractal plant grows upward from the bottom of the area, far beyond its top.
        { "plant-out", "X", plant, 25.0, 500, 640, { 11, 12 }, 2, 90.0 },
        // Its flat twin: without restores its walk takes other ways, also mostly outside, so
        // the two walks draw their lines in other places: a rough comparison only.
        { "plant-out-flat", "X", { Rule("X", "F+VVXW-XW-FV-FXW+X"), Rule("F", "FF") }, 25.0, 500,
            640, { 11, 12 }, 2, 90.0 },
    };
}

constexpr std::int32_t kDisplacement = 2;
constexpr int kWidth = kDrawingWidth;
constexpr int kHeight = kDrawingHeight;
constexpr std::uint64_t kWalkLimit = std::uint64_t { 1 } << 30;
constexpr std::uint64_t kProgressLimit = std::uint64_t { 4 } << 30;
constexpr std::uint64_t kPlainLimit = std::uint64_t { 16 } << 30;
// Generations up to this length are measured kMostRuns times.
constexpr std::uint64_t kRepeatLimit = std::uint64_t { 1 } << 30;
constexpr int kMostRuns = 3;

enum class Measure { Draw, Progress, Rewrite, Walk, Plain, Box };

// What the child reports back.
struct Measured {
    double seconds = -1.0;
    double passedShare = 0.0; // of the symbols, passed over without walking them
    bool inside = false; // Box: every line lies inside the area
};

// Takes note of the box of every line, inside the area or not, and draws nothing.
class BoxSurface final : public NullDrawingSurface {
public:
    BoxSurface()
        : NullDrawingSurface(kWidth, kHeight)
    {
    }

    void Line(Point from, Point to) override
    {
        for (const Point& p : { from, to })
            inside_ = inside_ && p.x >= 0 && p.y >= 0 && p.x < kWidth && p.y < kHeight;
    }

    bool ShowsOnlyItsArea() const override { return false; }

    bool Inside() const { return inside_; }

private:
    bool inside_ = true;
};

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Runs in the child process: the seconds the measured work took.
Measured Run(const Workload& w, std::int32_t n, Measure measure)
{
    Bitmap bitmap(kWidth, kHeight);
    const FractalJob job { w.x0, w.y0, w.displacement, n, w.axiom, w.rules, w.angle, kBlack, kBlack,
        w.heading };
    switch (measure) {
    case Measure::Box: {
        BoxSurface box;
        DrawFractal(box, job, {}, WalkMode::Plain);
        return { 0.0, 0.0, box.Inside() };
    }
    case Measure::Draw:
    case Measure::Plain: {
        WalkStatistics statistics;
        const auto start = std::chrono::steady_clock::now();
        DrawFractal(bitmap, job, {},
            measure == Measure::Draw ? WalkMode::PassOutside : WalkMode::Plain, &statistics);
        const double seconds = Seconds(start);
        const double total = static_cast<double>(statistics.symbolsPassed)
            + static_cast<double>(statistics.symbolsWalked);
        return { seconds,
            total == 0.0 ? 0.0 : static_cast<double>(statistics.symbolsPassed) / total };
    }
    case Measure::Progress: {
        std::uint64_t reports = 0;
        const auto start = std::chrono::steady_clock::now();
        DrawFractal(bitmap, job, [&](std::uint64_t) {
            ++reports;
            return true;
        });
        const double seconds = Seconds(start);
        return { reports == 0 ? -1.0 : seconds };
    }
    case Measure::Rewrite: {
        std::uint64_t symbols = 0;
        const auto start = std::chrono::steady_clock::now();
        const GenerationMap map(w.axiom, w.rules, n);
        map.Expand(n, [&](const char*, std::size_t count) {
            symbols += count;
            return true;
        });
        const double seconds = Seconds(start);
        return { symbols == 0 ? -1.0 : seconds };
    }
    case Measure::Walk: {
        std::string generation;
        generation.reserve(static_cast<std::size_t>(GenerationLength(w.axiom, w.rules, n)));
        ExpandGeneration(w.axiom, w.rules, n, [&](std::string_view chunk) {
            generation += chunk;
            return true;
        });
        const auto start = std::chrono::steady_clock::now();
        DrawString(bitmap, generation, w.displacement, w.x0, w.y0, w.angle, kBlack, kBlack);
        return { Seconds(start) };
    }
    }
    return {};
}

struct Result {
    double seconds = -1.0;
    double peakMegabytes = 0.0;
    double passedShare = 0.0;
    bool inside = false;
};

// Measures in a child process of its own and reads back its time and peak resident memory.
Result InChild(const Workload& w, std::int32_t n, Measure measure)
{
    const auto run = bench::RunInChild([&] { return Run(w, n, measure); });
    Result result;
    if (run.reported) {
        result.seconds = run.measured.seconds;
        result.passedShare = run.measured.passedShare;
        result.inside = run.measured.inside;
    }
    result.peakMegabytes = run.peakMegabytes;
    return result;
}

void PrintRate(double seconds, std::uint64_t symbols)
{
    if (seconds < 0.0)
        std::printf(" %9s %8s", "-", "-");
    else
        std::printf(" %9.3f %8.1f", seconds, static_cast<double>(symbols) / seconds / 1e6);
}

} // namespace
} // namespace ramivex

// With an argument, only the workload of that name; "branches" runs the branch table alone.
int main(int argc, char** argv)
{
    using namespace ramivex;
    const std::string only = argc > 1 ? argv[1] : "";
    const bool branchesOnly = only == "branches";
    std::printf("Step length %d, drawing area %d x %d, one core. Rates in million symbols per "
                "second; each time the best of up to %d runs, the runs of the four measurements "
                "taken in turn.\n\n",
        kDisplacement, kWidth, kHeight, kMostRuns);
    std::printf("%-11s %3s %14s | %9s %8s %8s | %9s %8s | %9s %8s | %9s %8s | %9s %8s\n",
        "workload", "N", "symbols", "draw s", "Msym/s", "peak MB", "plain s", "Msym/s", "progr. s",
        "Msym/s", "rewrite s", "Msym/s", "walk s", "Msym/s");
    for (const Workload& w : Workloads()) {
        if (branchesOnly || (!only.empty() && only != w.name))
            continue;
        for (const std::int32_t n : w.generations) {
            const std::uint64_t symbols = GenerationLength(w.axiom, w.rules, n);
            const int runs = symbols <= kRepeatLimit ? kMostRuns : 1;
            std::array<Result, 5> best;
            for (int run = 0; run < runs; ++run) {
                for (const Measure measure : { Measure::Draw, Measure::Plain, Measure::Progress,
                         Measure::Rewrite, Measure::Walk }) {
                    if ((measure == Measure::Progress && symbols > kProgressLimit)
                        || (measure == Measure::Walk && symbols > kWalkLimit)
                        || (measure == Measure::Plain && symbols > kPlainLimit))
                        continue;
                    const Result result = InChild(w, n, measure);
                    Result& kept = best[static_cast<std::size_t>(measure)];
                    if (result.seconds >= 0.0
                        && (kept.seconds < 0.0 || result.seconds < kept.seconds))
                        kept.seconds = result.seconds;
                    kept.peakMegabytes = std::max(kept.peakMegabytes, result.peakMegabytes);
                }
            }
            std::printf("%-11s %3d %14llu |", w.name, n, static_cast<unsigned long long>(symbols));
            PrintRate(best[0].seconds, symbols);
            std::printf(" %8.1f |", best[0].peakMegabytes);
            const std::size_t order[] = { 4, 1, 2, 3 };
            for (std::size_t i = 0; i < 4; ++i) {
                PrintRate(best[order[i]].seconds, symbols);
                std::printf(i < 3 ? " |" : "\n");
            }
            std::fflush(stdout);
        }
    }

    std::printf(
        "\nDeep generations, mostly outside the area. Goals: draw under 1 s and 64 MB.\n\n");
    std::printf("%-11s %3s %18s | %9s %8s %9s | %9s\n", "workload", "N", "symbols", "draw s",
        "peak MB", "passed %", "plain s");
    for (const Workload& w : DeepWorkloads()) {
        if (branchesOnly || (!only.empty() && only != w.name))
            continue;
        for (const std::int32_t n : w.generations) {
            const std::uint64_t symbols = GenerationLength(w.axiom, w.rules, n);
            Result draw;
            for (int run = 0; run < kMostRuns; ++run) {
                const Result result = InChild(w, n, Measure::Draw);
                if (result.seconds >= 0.0 && (draw.seconds < 0.0 || result.seconds < draw.seconds))
                    draw.seconds = result.seconds;
                draw.peakMegabytes = std::max(draw.peakMegabytes, result.peakMegabytes);
                draw.passedShare = result.passedShare;
            }
            // About 3 ns a symbol: a minute is some 2 * 10^10 symbols.
            const Result plain = symbols <= kPlainLimit ? InChild(w, n, Measure::Plain) : Result {};
            std::printf("%-11s %3d %18llu | %9.3f %8.1f %9.5f |", w.name, n,
                static_cast<unsigned long long>(symbols), draw.seconds, draw.peakMegabytes,
                100.0 * draw.passedShare);
            if (plain.seconds < 0.0)
                std::printf(" %9s\n", "-");
            else
                std::printf(" %9.3f\n", plain.seconds);
            std::fflush(stdout);
        }
    }

    std::printf(
        "\nDrawings with little to pass over. Goal: draw at most 5%% slower than plain.\n\n");
    std::printf("%-11s %3s %18s | %9s %8s %9s | %9s %8s\n", "workload", "N", "symbols", "draw s",
        "peak MB", "passed %", "plain s", "ratio");
    for (const Workload& w : HardWorkloads()) {
        if (branchesOnly || (!only.empty() && only != w.name))
            continue;
        for (const std::int32_t n : w.generations) {
            const std::uint64_t symbols = GenerationLength(w.axiom, w.rules, n);
            Result draw;
            Result plain;
            for (int run = 0; run < kMostRuns; ++run)
                for (Result* kept : { &draw, &plain }) {
                    const Result result
                        = InChild(w, n, kept == &draw ? Measure::Draw : Measure::Plain);
                    if (result.seconds >= 0.0
                        && (kept->seconds < 0.0 || result.seconds < kept->seconds))
                        kept->seconds = result.seconds;
                    kept->peakMegabytes = std::max(kept->peakMegabytes, result.peakMegabytes);
                    kept->passedShare = result.passedShare;
                }
            std::printf("%-11s %3d %18llu | %9.3f %8.1f %9.5f | %9.3f %8.3f\n", w.name, n,
                static_cast<unsigned long long>(symbols), draw.seconds, draw.peakMegabytes,
                100.0 * draw.passedShare, plain.seconds, draw.seconds / plain.seconds);
            std::fflush(stdout);
        }
    }

    std::printf("\nDrawings that pass over what draws nothing or draws nothing new. Goals: "
                "turns under 1 s, koch-fold 12 under 0.1 s.\n\n");
    std::printf("%-11s %8s %20s | %9s %8s %9s\n", "workload", "N", "symbols", "draw s", "peak MB",
        "passed %");
    for (const Workload& w : PassOverWorkloads()) {
        if (branchesOnly || (!only.empty() && only != w.name))
            continue;
        for (const std::int32_t n : w.generations) {
            const std::uint64_t symbols = GenerationLength(w.axiom, w.rules, n);
            Result draw;
            for (int run = 0; run < kMostRuns; ++run) {
                const Result result = InChild(w, n, Measure::Draw);
                if (result.seconds >= 0.0 && (draw.seconds < 0.0 || result.seconds < draw.seconds))
                    draw.seconds = result.seconds;
                draw.peakMegabytes = std::max(draw.peakMegabytes, result.peakMegabytes);
                draw.passedShare = result.passedShare;
            }
            std::printf("%-11s %8d %20llu | %9.3f %8.1f %9.5f\n", w.name, n,
                static_cast<unsigned long long>(symbols), draw.seconds, draw.peakMegabytes,
                100.0 * draw.passedShare);
            std::fflush(stdout);
        }
    }

    std::printf(
        "\nBranches. Goals: the plain walk of tree-120 within 20%% of tree-120-flat's rate "
        "(the same symbols with\nno-op symbols for the brackets, drawn inside as well), and "
        "under 16 MB. \"inside\": every line lies inside the area.\n\n");
    std::printf("%-14s %3s %14s | %6s | %9s %8s %8s %8s | %9s %8s %9s | %8s\n", "workload", "N",
        "symbols", "inside", "plain s", "Msym/s", "spread %", "peak MB", "draw s", "peak MB",
        "passed %", "speed-up");
    std::map<std::pair<std::string, std::int32_t>, double> rates;
    for (const Workload& w : BranchWorkloads()) {
        if (!branchesOnly && !only.empty() && only != w.name)
            continue;
        for (const std::int32_t n : w.generations) {
            const std::uint64_t symbols = GenerationLength(w.axiom, w.rules, n);
            Result draw;
            Result plain;
            double plainSlowest = 0.0;
            for (int run = 0; run < kMostRuns; ++run)
                for (Result* kept : { &draw, &plain }) {
                    const Result result
                        = InChild(w, n, kept == &draw ? Measure::Draw : Measure::Plain);
                    if (result.seconds >= 0.0
                        && (kept->seconds < 0.0 || result.seconds < kept->seconds))
                        kept->seconds = result.seconds;
                    if (kept == &plain)
                        plainSlowest = std::max(plainSlowest, result.seconds);
                    kept->peakMegabytes = std::max(kept->peakMegabytes, result.peakMegabytes);
                    kept->passedShare = result.passedShare;
                }
            const bool inside = InChild(w, n, Measure::Box).inside;
            rates[{ w.name, n }] = static_cast<double>(symbols) / plain.seconds;
            std::printf("%-14s %3d %14llu | %6s |", w.name, n,
                static_cast<unsigned long long>(symbols), inside ? "yes" : "no");
            PrintRate(plain.seconds, symbols);
            // How much slower the slowest run was than the fastest.
            std::printf(" %8.1f %8.1f | %9.3f %8.1f %9.5f | %8.1f\n",
                100.0 * (plainSlowest / plain.seconds - 1.0), plain.peakMegabytes, draw.seconds,
                draw.peakMegabytes, 100.0 * draw.passedShare, plain.seconds / draw.seconds);
            std::fflush(stdout);
        }
    }
    for (const auto& [key, rate] : rates) {
        const auto flat = rates.find({ key.first + "-flat", key.second });
        if ((key.first == "tree-120" || key.first == "plant-out") && flat != rates.end())
            std::printf("%s / %s-flat at N %d: %.3f of the rate%s\n", key.first.c_str(),
                key.first.c_str(), key.second, rate / flat->second,
                key.first == "tree-120" ? " (goal at least 0.8)" : "");
    }
    return 0;
}

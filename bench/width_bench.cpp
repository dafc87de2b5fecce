// Speed of views whose lines are drawn at their width: each measurement runs in a process of
// its own, so that its peak memory is its own; the time is the best of a few runs.
//
//   poster  an 8000 x 5200 PNG of the whole view of a plant at 12 iterations whose branches
//           thin by "!" (a trunk 8 pixels wide, each branch 0.7 times its stem), encoded into
//           memory that is thrown away, on one core and on every core this process may run
//           on (as the renderer draws it); and the same poster with thin lines
//   whole   the whole view of that plant in a 1000 x 650 picture, at its widths and thin
//   zoom    the same picture zoomed 50 times into the trunk's first fork, at its widths
//
// Goal: the poster at its widths under 2 s.

#include "bench/child_timing.h"
#include "canvas/view_bands.h"
#include "canvas/view_picture.h"
#include "engine/definition_reader.h"
#include "engine/drawing_area.h"
#include "engine/explore_view.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace ramivex {
namespace {

// The fractal plant, with "!" at the start of each branch and the width lines.
FractalJob ThinningPlant(std::int32_t iterations)
{
    AlphabetOptions options;
    options.branches = true;
    options.letters = true;
    const FractalDefinition definition
        = ReadDefinition({ "axiom = \"X\"", "rules = {\"X\":\"F+[[!X]-!X]-F[-!FX]+!X\",",
                             "\"F\":\"FF\"}", "iterations = " + std::to_string(iterations),
                             "angle = 25", "heading = 90", "width = 8", "width factor = 0.7" },
            options, ".");
    return JobOf(definition);
}

using bench::Best;
using bench::CountingBuffer;
using bench::Result;

ExploreView Whole(const FractalJob& job, int width, int height)
{
    PathBox box;
    WholePathBox(job, box);
    return WholeView(box, width, height);
}

void Print(const char* name, const Result& result, const char* goal = "")
{
    std::printf("%-44s %8.3f %8.3f %8.1f %s\n", name, result.seconds, result.slowest,
        result.peakMegabytes, goal);
}

} // namespace
} // namespace ramivex

int main()
{
    using namespace ramivex;
    const FractalJob plant = ThinningPlant(12);
    std::printf("plant at 12 iterations: %llu symbols\n",
        static_cast<unsigned long long>(
            GenerationLength(plant.axiom, plant.rules, plant.iterations)));
    std::printf("%-44s %8s %8s %8s\n", "measurement", "best s", "slowest", "peak MB");

    // The poster: its widths are those of its own whole view.
    for (const unsigned threads : { UsableCores(), 1u })
        for (const bool widths : { true, false }) {
            const std::string name = std::string("poster 8000x5200 plant 12, ")
                + (widths ? "widths" : "thin") + ", " + std::to_string(threads) + " cores";
            Print(name.c_str(),
                Best(
                    [&plant, threads, widths] {
                        CountingBuffer buffer;
                        std::ostream out(&buffer);
                        (void)WriteViewPng(out, plant,
                            { .view = Whole(plant, 8000, 5200),
                                .lineWidth = widths ? plant.lineWidth : 0 },
                            Smoothing::Antialiased, threads);
                    },
                    5),
                widths ? "(goal < 2 s)" : "");
        }

    for (const bool widths : { true, false }) {
        const std::string name
            = std::string("whole 1000x650 plant 12, ") + (widths ? "widths" : "thin");
        Print(name.c_str(),
            Best(
                [&plant, widths] {
                    ViewImage image(kDrawingWidth, kDrawingHeight);
                    DrawViewImage(image, plant,
                        { .view = Whole(plant, kDrawingWidth, kDrawingHeight),
                            .lineWidth = widths ? plant.lineWidth : 0 },
                        Smoothing::Antialiased);
                },
                5));
    }

    Print("zoom x50 plant 12, widths",
        Best(
            [&plant] {
                const ExploreView whole = Whole(plant, kDrawingWidth, kDrawingHeight);
                const ExploreView zoomed = ZoomedView(whole, 50, 0.5, 0.75);
                ViewImage image(kDrawingWidth, kDrawingHeight);
                DrawViewImage(image, plant,
                    { .view = zoomed,
                        .lineWidth = ZoomedLineWidth(plant.lineWidth, zoomed, whole) },
                    Smoothing::Antialiased);
            },
            5));
    return 0;
}

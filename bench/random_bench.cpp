// Speed and memory of random rules: each measurement runs in a process of its own, so that
// its peak memory is its own; the time is the best of a few runs. The poster draws its bands
// on every usable core, as the renderer does; the rest runs on one.
//
//   whole    the whole view of a 1000 x 650 picture of samples/random-bush.rvl at the
//            iterations that give it 10^12 symbols or more
//   poster   an 8000 x 5200 PNG of that whole view, encoded into memory that is thrown away
//   designed the designed 1000 x 650 picture of each random sample at its own iterations,
//            and of its fixed twin: the same file without its seed line (only the first rule
//            of a letter acts)
//
// Goals: the whole view under 200 ms and 128 MB; the poster under 2 s; each designed picture
// within 1.5 times its twin's time. The designed pictures take about a millisecond here, most
// of it building the rewriting state of 64 variants; a whole run of the renderer, which also
// starts the process and writes the PNG, takes about 1.1 times its twin's.

#include "bench/child_timing.h"
#include "canvas/view_picture.h"
#include "engine/definition_reader.h"
#include "engine/drawing_area.h"
#include "engine/drawing_data.h"
#include "engine/explore_view.h"
#include "raster/bitmap.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace ramivex {
namespace {

FractalDefinition Sample(const std::string& name)
{
    std::ifstream in(std::string(RAMIVEX_SOURCE_DIR) + "/samples/" + name + ".rvl");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    AlphabetOptions options;
    options.branches = true;
    return ReadDefinition(lines, options, ".");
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

// The designed picture of `definition` at its own start point and step length, `times` times.
void DrawDesigned(const FractalDefinition& definition, int times)
{
    const DrawingData data
        = CheckDrawingData(*definition.originX, *definition.originY, *definition.displacement);
    const FractalJob job
        = JobOf(definition, data.x0, data.y0, data.displacement, { kBlack, kBlack });
    Bitmap bitmap(kDrawingWidth, kDrawingHeight);
    for (int i = 0; i < times; ++i)
        DrawFractal(bitmap, job, {});
}

} // namespace
} // namespace ramivex

int main()
{
    using namespace ramivex;
    FractalDefinition bush = Sample("random-bush");
    while (GenerationLength(JobOf(bush).axiom, JobOf(bush).rules, bush.iterations)
        < 1'000'000'000'000ull)
        ++bush.iterations;
    const FractalJob deep = JobOf(bush);
    std::printf("random bush at %d iterations: %llu symbols\n", bush.iterations,
        static_cast<unsigned long long>(GenerationLength(deep.axiom, deep.rules, deep.iterations)));
    std::printf("%-40s %9s %8s\n", "measurement", "seconds", "peak MB");

    const Result whole = Best(
        [&deep] {
            ViewImage image(kDrawingWidth, kDrawingHeight);
            DrawViewImage(image, deep, { .view = Whole(deep, kDrawingWidth, kDrawingHeight) },
                Smoothing::Antialiased);
        },
        5);
    std::printf("%-40s %9.3f %8.1f   (goal < 0.2 s, < 128 MB)\n", "whole 1000x650 random bush",
        whole.seconds, whole.peakMegabytes);

    FractalDefinition fixedBush = bush;
    fixedBush.seed.reset();
    const FractalJob fixedDeep = JobOf(fixedBush);
    const Result fixedWhole = Best(
        [&fixedDeep] {
            ViewImage image(kDrawingWidth, kDrawingHeight);
            DrawViewImage(image, fixedDeep,
                { .view = Whole(fixedDeep, kDrawingWidth, kDrawingHeight) },
                Smoothing::Antialiased);
        },
        5);
    std::printf("%-40s %9.3f %8.1f\n", "whole 1000x650 fixed twin", fixedWhole.seconds,
        fixedWhole.peakMegabytes);

    const Result poster = Best(
        [&deep] {
            CountingBuffer buffer;
            std::ostream out(&buffer);
            (void)WriteViewPicture(out, PictureFormat::Png, deep,
                { .view = Whole(deep, 8000, 5200) }, Smoothing::Antialiased);
        },
        3);
    std::printf("%-40s %9.3f %8.1f   (goal < 2 s)\n", "poster 8000x5200 png random bush",
        poster.seconds, poster.peakMegabytes);

    // Many drawings per run, so that the time is well above the clock's grain.
    constexpr int kTimes = 50;
    for (const char* name : { "random-bush", "random-weed", "random-tree" }) {
        const FractalDefinition random = Sample(name);
        FractalDefinition twin = random;
        twin.seed.reset();
        const Result seeded = Best([&random] { DrawDesigned(random, kTimes); }, 5);
        const Result fixed = Best([&twin] { DrawDesigned(twin, kTimes); }, 5);
        std::printf("%-40s %9.4f %8.1f\n", (std::string("designed ") + name).c_str(),
            seeded.seconds / kTimes, seeded.peakMegabytes);
        std::printf("%-40s %9.4f %8.1f   (ratio %.2f, goal < 1.5)\n",
            (std::string("designed ") + name + ", fixed twin").c_str(), fixed.seconds / kTimes,
            fixed.peakMegabytes, seeded.seconds / fixed.seconds);
    }
    return 0;
}

// Speed and memory of explore views and of Fit: each measurement runs in a process of its
// own, so that its peak memory is its own; the time is the best of a few runs on one core.
//
//   whole   the whole view of a 1000 x 650 picture: the path's box, then the drawing into an
//           anti-aliased image, as the renderer's --whole does before encoding
//   zoom    the same picture zoomed 10^6 times into a point of the curve
//   poster  an 8000 x 5200 PNG of the whole view, encoded into memory that is thrown away
//   svg/pdf the whole view of the bush at 8 iterations as a document, streamed into a stream
//           that keeps nothing; then the SVG's size
//   fit     Fit to the 1000 x 650 area, as the Fit button and --fit do
//   deep    whole views far below the 512 levels the expansion leaves to recursion, and
//           chains of turns at millions of iterations
//   middle  whole views at the depths where subtrees are a few pixels across (the bush at
//           7 to 9, the weed at 10, Peano-Gosper at 8, the dragon at 24); then the dragon at
//           24 and the bush at 8 beside cairo stroking the distinct one-pixel segments of the
//           same view's full walk (their ends at pixel centres) into a 1000 x 650 image;
//           `--cairo` runs these alone
//   sweep   every sample's whole view at every iteration count from 1 to 40 (or the last
//           the budget accepts), once each, at most 30 s each; then each sample's 8000 x 5200
//           poster at its slowest iteration count of the sweep. `--sweep` runs this alone;
//           `--one SAMPLE N [RUNS [ZOOM]]` times one sample's whole view at N iterations (or
//           that view zoomed ZOOM times into its middle), RUNS times (5 unless given) in one
//           process, and prints the least, median and most seconds,
//           the least for the box alone, and what the drawing did.
//   nearest the point of the drawn lines nearest to a point beside the whole view, as View >
//           Nearest Line finds it (the rewriting state and the summaries built for it)
//   video   a 10 s 1920 x 1080 WebM at 30 frames a second of Koch growing from 0 to 20
//           iterations, as --animate grow writes it (frames on every core, VP9 on one),
//           into a temporary file that is thrown away
//   draw-on the median and slowest of 60 draw-on frames of dragon 40 at 1000 x 650, and the
//           times of the first two
//   grow    the median and slowest frame of Koch growing from 0 to 20 iterations and of the
//           plant from 0 to 12, at 1000 x 650 on every core, 15 frames a generation, in a band
//           per core as the window plays them
//   anchored  views anchored to a subtree deep in the derivation: Koch at 100 iterations at
//           10^45, the dragon at 200 where its steps are 3 px long (the box, then the drawing),
//           and re-anchoring a view at 10^45 from the path's start (the rewriting state built
//           for it), as the window does when it zooms
//   posters every sample's whole view as an 8000 x 5200 PNG, as the renderer writes it, at
//           its own iterations and at 40 (or the last the budget accepts), the process kept
//           to 1 core and to 8. `--posters` runs this alone.
// `--animation` runs the video, draw-on and grow measurements alone (`--animation --frames`
// those of the frames only).
//
// Goals: grow frames of Koch under 16 ms and of the plant under 33 ms (median). One core: the
// nearest line under 50 ms; whole views, the zoom and Fit under 100 ms and 64 MB; the poster under
// 2 s; the bush's documents under 64 MB of memory, the SVG under 20 MB; deep views grow at most
// linearly with the iterations; every sample's whole view at every iteration count under 100 ms,
// its poster under 1 s; the video under 30 s and 128 MB; every draw-on frame under 50 ms; every
// sample's poster under 1 s on 8 cores and at least 4 times faster there than on 1;
// anchored views under 100 ms.

#include "bench/child_timing.h"
#include "canvas/animation.h"
#include "canvas/view_bands.h"
#include "canvas/view_picture.h"
#include "codec/atomic_file_writer.h"
#include "codec/video_file.h"
#include "engine/definition_reader.h"
#include "engine/drawing_area.h"
#include "engine/explore_anchor.h"
#include "engine/explore_view.h"
#include "engine/fit.h"

#include <algorithm>
#include <array>
#include <cairo.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <sched.h>
#include <string>
#include <unistd.h>
#include <unordered_set>
#include <utility>
#include <vector>

namespace ramivex {
namespace {

TRule Rule(const char* variable, const char* transformation)
{
    return { std::string("\"") + transformation + "\"", variable, transformation };
}

FractalJob Job(std::string axiom, TRules rules, double angle, std::int32_t iterations)
{
    return { 0, 0, 0, iterations, std::move(axiom), std::move(rules), angle, kBlack, kBlack };
}

FractalJob Koch(std::int32_t n)
{
    return Job("F", { Rule("F", "F-F++F-F") }, 60.0, n);
}

FractalJob Dragon(std::int32_t n)
{
    return Job("FX", { Rule("X", "X+YF+"), Rule("Y", "-FX-Y") }, 90.0, n);
}

FractalJob Hilbert(std::int32_t n)
{
    return Job("X", { Rule("X", "-YF+XFX+FY-"), Rule("Y", "+XF-YFY-FX+") }, 90.0, n);
}

FractalJob Sierpinski(std::int32_t n)
{
    return Job("XF", { Rule("X", "YF+XF+Y"), Rule("Y", "XF-YF-X") }, 60.0, n);
}

// "+" doubled 25 times over in each generation, then a step: a chain of 2^(25 n) turns.
FractalJob Turns(std::int32_t n)
{
    return Job("+F", TRules(25, Rule("+", "++")), 90.0, n);
}

// The fractal plant sample: branches, growing upwards.
FractalJob Plant(std::int32_t n)
{
    FractalJob job = Job("X", { Rule("X", "F+[[X]-X]-F[-FX]+X"), Rule("F", "FF") }, 25.0, n);
    job.heading = 90.0;
    return job;
}

// The bush sample: branches that double every step.
FractalJob Bush(std::int32_t n)
{
    FractalJob job = Job("F", { Rule("F", "FF-[-F+F+F]+[+F-F-F]") }, 22.5, n);
    job.heading = 90.0;
    return job;
}

// The weed and Peano-Gosper samples.
FractalJob Weed(std::int32_t n)
{
    FractalJob job = Job("F", { Rule("F", "F[+F]F[-F][F]") }, 20.0, n);
    job.heading = 90.0;
    return job;
}

FractalJob PeanoGosper(std::int32_t n)
{
    return Job(
        "FX", { Rule("X", "X+YF++YF-FX--FXFX-YF+"), Rule("Y", "-FX+YFYF++YF+FX--FX-Y") }, 60.0, n);
}

// The address down `levels` levels, each child the `pick`-th subtree of its expansion among
// those given (Koch's subtrees are at 0, 2, 5 and 7; the dragon's X at 0 and 2 of X, 2 of Y,
// its Y at 2 of X and 4 of Y).
ViewAnchor KochAddress(int levels)
{
    ViewAnchor anchor { { 0 } };
    for (int level = 0; level < levels; ++level)
        anchor.address.push_back(static_cast<std::uint32_t>("0257"[level * 5 % 4] - '0'));
    return anchor;
}

ViewAnchor DragonAddress(int levels)
{
    ViewAnchor anchor { { 1 } };
    bool x = true;
    for (int level = 0; level < levels; ++level) {
        const bool toX = level % 3 != 0;
        anchor.address.push_back(x ? (toX ? 0u : 2u) : (toX ? 2u : 4u));
        x = toX;
    }
    return anchor;
}

ExploreView Whole(const FractalJob& job, int width, int height)
{
    PathBox box;
    WholePathBox(job, box);
    return WholeView(box, width, height);
}

using bench::Best;
using bench::CountingBuffer;
using bench::InChild;
using bench::Result;

// The view `zoom` times the whole one centred on the anchor's start, drawn.
void DrawAnchored(const FractalJob& job, const ViewAnchor& anchor, Coordinate zoom)
{
    const ExploreView whole = Whole(job, kDrawingWidth, kDrawingHeight);
    ViewImage image(kDrawingWidth, kDrawingHeight);
    DrawViewImage(image, job, { .view = AnchoredZoomedView(whole, zoom, 0, 0), .anchor = &anchor },
        Smoothing::Antialiased);
}

// A measurement that takes longer reads as unfinished.
constexpr unsigned kMostSeconds = 30;

// The goal: under `goalSeconds`, and under 64 MB where that is below a second; or `goal` where
// given.
void Report(const char* name, const std::function<void()>& work, double goalSeconds,
    const char* goal = nullptr)
{
    const Result best = Best(work, 3, kMostSeconds);
    if (goal != nullptr)
        std::printf(
            "%-34s %9.3f %8.1f   (goal %s)\n", name, best.seconds, best.peakMegabytes, goal);
    else
        std::printf("%-34s %9.3f %8.1f   (goal < %.1f s%s)\n", name, best.seconds,
            best.peakMegabytes, goalSeconds, goalSeconds < 1 ? ", < 64 MB" : "");
    std::fflush(stdout);
}

// The bytes of the whole view of `job` as a document of `format`.
std::streamsize WholeDocument(const FractalJob& job, PictureFormat format)
{
    CountingBuffer buffer;
    std::ostream out(&buffer);
    (void)WriteViewPicture(out, format, job, { .view = Whole(job, kDrawingWidth, kDrawingHeight) },
        Smoothing::Antialiased);
    return buffer.bytes;
}

// The animation of `job` as --animate writes a video, into a file that is thrown away.
void WriteVideo(const FractalJob& job, AnimationKind kind, int frames, VideoFormat format)
{
    const Rewriting rewriting(job.axiom, job.rules, job.iterations);
    AnimationFrames animation(
        job, rewriting, { kind, 1920, 1080, frames, Smoothing::Antialiased, UsableCores() });
    AtomicFileWriter writer("/tmp/ramivex-bench-video");
    if (!writer.Open().Ok())
        return;
    VideoEncoder encoder;
    if (!encoder.Open(writer.Stream(), format, 1920, 1080, 30, 1).empty())
        return;
    for (int index = 0; index < frames; ++index) {
        animation.Draw(index);
        (void)encoder.Add(animation.Pixels(), 1920 * 4);
    }
    (void)encoder.Finish();
}

// The times of `frames` draw-on frames of `job` at 1000 x 650, in seconds, in frame order.
std::vector<double> DrawOnFrameTimes(const FractalJob& job, int frames)
{
    const Rewriting rewriting(job.axiom, job.rules, job.iterations);
    AnimationFrames animation(job, rewriting,
        { AnimationKind::DrawOn, kDrawingWidth, kDrawingHeight, frames, Smoothing::Antialiased,
            UsableCores() });
    std::vector<double> times;
    for (int index = 0; index < frames; ++index) {
        const auto start = std::chrono::steady_clock::now();
        animation.Draw(index);
        times.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return times;
}

// The median and slowest of the frames of `job` growing, 15 a generation at 1000 x 650, in
// seconds.
std::pair<double, double> GrowFrameTimes(const FractalJob& job)
{
    const Rewriting rewriting(job.axiom, job.rules, job.iterations);
    const int frames = 15 * job.iterations + 1;
    AnimationFrames animation(job, rewriting,
        { AnimationKind::Grow, kDrawingWidth, kDrawingHeight, frames, Smoothing::Antialiased,
            UsableCores(), UsableCores() });
    std::vector<double> times;
    for (int index = 0; index < frames; ++index) {
        const auto start = std::chrono::steady_clock::now();
        animation.Draw(index);
        times.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return { times[times.size() / 2], times.back() };
}

// The video only where `video`.
void AnimationMeasurements(bool video = true)
{
    if (video)
        Report(
            "video webm 1920x1080 grow koch 0-20",
            [] { WriteVideo(Koch(20), AnimationKind::Grow, 300, VideoFormat::WebM); }, 30,
            "< 30 s, < 128 MB");
    std::vector<double> drawOn = DrawOnFrameTimes(Dragon(40), 60);
    const double first[] = { drawOn[0], drawOn[1] };
    std::sort(drawOn.begin(), drawOn.end());
    std::printf("%-34s %9.4f s median, %.4f s slowest, frames 0 and 1 %.4f s, %.4f s (goal "
                "< 0.050 s)\n",
        "draw-on dragon 40 frames", drawOn[drawOn.size() / 2], drawOn.back(), first[0], first[1]);
    const std::pair<const char*, FractalJob> grows[]
        = { { "grow koch 0-20", Koch(20) }, { "grow plant 0-12", Plant(12) } };
    for (const auto& [name, job] : grows) {
        const auto [median, slowest] = GrowFrameTimes(job);
        std::printf("%-34s %9.4f s median, %.4f s slowest (goal median < %s)\n", name, median,
            slowest, job.iterations == 20 ? "0.016 s" : "0.033 s");
    }
}

// The drawings of the posters and of the nearest line.
std::vector<std::pair<const char*, FractalJob>> NearestDrawings()
{
    return { { "koch 20", Koch(20) }, { "dragon 40", Dragon(40) }, { "plant 12", Plant(12) } };
}

void DrawWhole(const FractalJob& job, const ViewColours& colours = {})
{
    const ExploreView view = Whole(job, kDrawingWidth, kDrawingHeight);
    ViewImage image(kDrawingWidth, kDrawingHeight);
    DrawViewImage(image, job, { .view = view, .colours = colours }, Smoothing::Antialiased);
}

// Views coloured along the path and by depth against the same views in the scheme's colours.
void Colours()
{
    const ViewColours path { .by = LineColours::Path };
    const ViewColours rainbows {
        .by = LineColours::Path, .palette = PaletteName::Rainbow, .cycles = 10
    };
    const ViewColours depth { .by = LineColours::Depth };
    Report(
        "whole hilbert 20", [] { DrawWhole(Hilbert(20)); }, 0.1);
    Report(
        "whole hilbert 20 along the path", [&path] { DrawWhole(Hilbert(20), path); }, 0.1,
        "< 100 ms, within 1.5 x of the line above");
    Report(
        "whole hilbert 20 10 rainbows", [&rainbows] { DrawWhole(Hilbert(20), rainbows); }, 0.1,
        "< 100 ms, within 1.5 x of the scheme's");
    Report(
        "whole koch 20 along the path", [&path] { DrawWhole(Koch(20), path); }, 0.1);
    Report(
        "whole plant 12 by depth", [&depth] { DrawWhole(Plant(12), depth); }, 0.1);
    for (const unsigned threads : { 1u, UsableCores() }) {
        for (const ViewColours& colours : { ViewColours {}, depth }) {
            const std::string title = "poster 8000x5200 plant 12"
                + std::string(colours.by == LineColours::Depth ? " by depth" : "") + " on "
                + std::to_string(threads);
            Report(
                title.c_str(),
                [threads, &colours] {
                    const FractalJob job = Plant(12);
                    CountingBuffer buffer;
                    std::ostream out(&buffer);
                    (void)WriteViewPng(out, job,
                        { .view = Whole(job, 8000, 5200), .colours = colours },
                        Smoothing::Antialiased, threads);
                },
                2.0);
        }
    }
}

// The view of `job` zoomed `zoom` times into the middle of its whole view, at 1000 x 650.
void DrawZoomed(const FractalJob& job, double zoom)
{
    const ExploreView view = ZoomedView(Whole(job, kDrawingWidth, kDrawingHeight), zoom, 0.5, 0.5);
    ViewImage image(kDrawingWidth, kDrawingHeight);
    DrawViewImage(image, job, { .view = view }, Smoothing::Antialiased);
}

// The samples' files, by name, with the jobs they define (branches on, as the plants need, and
// every letter a symbol, as the textbook's samples need).
std::vector<std::pair<std::string, FractalJob>> Samples()
{
    std::vector<std::pair<std::string, FractalJob>> samples;
    std::vector<std::filesystem::path> files;
    for (const auto& entry :
        std::filesystem::directory_iterator(std::string(RAMIVEX_SOURCE_DIR) + "/samples"))
        if (entry.path().extension() == ".rvl")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        std::ifstream in(file);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(line);
        }
        AlphabetOptions options;
        options.branches = true;
        options.letters = true; // the textbook's samples name letters
        const FractalDefinition definition = ReadDefinition(lines, options, ".");
        if (!definition.error.IsError())
            samples.emplace_back(file.stem().string(), JobOf(definition));
    }
    return samples;
}

void PosterOf(const FractalJob& job, unsigned threads)
{
    CountingBuffer buffer;
    std::ostream out(&buffer);
    (void)WriteViewPng(
        out, job, { .view = Whole(job, 8000, 5200) }, Smoothing::Antialiased, threads);
}

// Every sample's whole view at every iteration count, and its poster at the slowest.
void Sweep()
{
    std::printf("%-24s %6s %9s %8s\n", "sample", "iter", "seconds", "peak MB");
    double worst = 0;
    std::string worstName;
    int over = 0;
    int cases = 0;
    std::vector<std::pair<std::string, FractalJob>> slowest;
    for (const auto& [name, sample] : Samples()) {
        FractalJob job = sample;
        double slowestSeconds = -1;
        FractalJob slowestJob = job;
        for (std::int32_t n = 1; n <= 40; ++n) {
            job.iterations = n;
            if (!Rewriting(job, Rewriting::Use::Draw, false).Fits()) {
                std::printf("%-24s %6d   (beyond the budget)\n", name.c_str(), n);
                break;
            }
            const Result result = InChild([&job] { DrawWhole(job); }, kMostSeconds);
            ++cases;
            const bool finished = result.seconds >= 0;
            const double seconds = finished ? result.seconds : kMostSeconds;
            if (seconds >= 0.1)
                ++over;
            if (seconds > worst) {
                worst = seconds;
                worstName = name + " " + std::to_string(n);
            }
            if (seconds > slowestSeconds) {
                slowestSeconds = seconds;
                slowestJob = job;
            }
            if (finished)
                std::printf(
                    "%-24s %6d %9.3f %8.1f\n", name.c_str(), n, seconds, result.peakMegabytes);
            else
                std::printf("%-24s %6d    > %u s\n", name.c_str(), n, kMostSeconds);
            std::fflush(stdout);
        }
        slowest.emplace_back(name, slowestJob);
    }
    std::printf("sweep: %d whole views, %d at 100 ms or more, the slowest %s at %.3f s\n", cases,
        over, worstName.c_str(), worst);
    for (const auto& [name, job] : slowest)
        for (const unsigned threads : { 1u, UsableCores() }) {
            const std::string title = "poster " + name + " " + std::to_string(job.iterations)
                + " on " + std::to_string(threads);
            Report(
                title.c_str(), [&job, threads] { PosterOf(job, threads); }, 1.0);
        }
}

// The whole view of one sample at `iterations`, `runs` times in this process: the least, the
// median and the most seconds.
int One(const std::string& name, std::int32_t iterations, int runs, double zoom)
{
    for (const auto& [sample, definition] : Samples()) {
        if (sample != name)
            continue;
        FractalJob job = definition;
        job.iterations = iterations;
        std::vector<double> times;
        for (int run = 0; run < runs; ++run)
            times.push_back(bench::Seconds([&job, zoom] { DrawZoomed(job, zoom); }));
        std::sort(times.begin(), times.end());
        double box = HUGE_VAL;
        for (int run = 0; run < runs; ++run)
            box = std::min(
                box, bench::Seconds([&job] { (void)Whole(job, kDrawingWidth, kDrawingHeight); }));
        ViewStatistics done;
        ViewImage image(kDrawingWidth, kDrawingHeight);
        DrawViewImage(image, job,
            { .view = ZoomedView(Whole(job, kDrawingWidth, kDrawingHeight), zoom, 0.5, 0.5),
                .statistics = &done },
            Smoothing::Antialiased);
        std::printf("%-24s %6d %9.3f %9.3f %9.3f   box %.3f, lines %llu, stamped %llu\n",
            name.c_str(), iterations, times.front(), times[times.size() / 2], times.back(), box,
            static_cast<unsigned long long>(done.linesDrawn),
            static_cast<unsigned long long>(done.subtreesStamped));
        return 0;
    }
    std::fprintf(stderr, "no sample %s\n", name.c_str());
    return 1;
}

// Takes the lines of a view and keeps each one-pixel segment once: the ends of every line at
// the centres of their pixels, the segments of no length dropped.
class PixelSegments final : public VectorSink {
public:
    void Line(double x1, double y1, double x2, double y2, Colour) override
    {
        const auto pixel = [](double at) { return static_cast<std::int32_t>(std::floor(at)); };
        const std::int32_t from[2] = { pixel(x1), pixel(y1) };
        const std::int32_t to[2] = { pixel(x2), pixel(y2) };
        if (from[0] == to[0] && from[1] == to[1])
            return;
        const auto key = [](const std::int32_t* point) {
            return static_cast<std::uint64_t>(static_cast<std::uint32_t>(point[0])) << 32
                | static_cast<std::uint32_t>(point[1]);
        };
        const std::uint64_t a = key(from);
        const std::uint64_t b = key(to);
        if (seen_.insert({ std::min(a, b), std::max(a, b) }).second)
            segments.push_back({ from[0] + 0.5, from[1] + 0.5, to[0] + 0.5, to[1] + 0.5 });
    }

    std::vector<std::array<double, 4>> segments;

private:
    struct PairHash {
        std::size_t operator()(const std::pair<std::uint64_t, std::uint64_t>& pair) const
        {
            return static_cast<std::size_t>(
                (pair.first * 0x9E3779B97F4A7C15ull) ^ (pair.second + (pair.first >> 29)));
        }
    };

    std::unordered_set<std::pair<std::uint64_t, std::uint64_t>, PairHash> seen_;
};

// The distinct one-pixel segments of the full walk of the whole 1000 x 650 view of `job`.
std::vector<std::array<double, 4>> DistinctSegments(const FractalJob& job)
{
    PixelSegments segments;
    DrawView(segments, job,
        { .view = Whole(job, kDrawingWidth, kDrawingHeight), .detail = ViewDetail::Full });
    return std::move(segments.segments);
}

// Strokes `segments` with cairo one pixel wide, anti-aliased, round ends and joins, into a
// 1000 x 650 image, `perStroke` segments to a path: the seconds it takes.
double StrokeWithCairo(const std::vector<std::array<double, 4>>& segments, std::size_t perStroke)
{
    return bench::Seconds([&] {
        cairo_surface_t* surface
            = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kDrawingWidth, kDrawingHeight);
        cairo_t* cairo = cairo_create(surface);
        cairo_set_source_rgb(cairo, 0, 0, 0);
        cairo_paint(cairo);
        cairo_set_source_rgb(cairo, 0, 1, 0);
        cairo_set_line_width(cairo, 1);
        cairo_set_line_cap(cairo, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cairo, CAIRO_LINE_JOIN_ROUND);
        std::size_t pending = 0;
        for (const auto& [x1, y1, x2, y2] : segments) {
            cairo_move_to(cairo, x1, y1);
            cairo_line_to(cairo, x2, y2);
            if (++pending == perStroke) {
                cairo_stroke(cairo);
                pending = 0;
            }
        }
        cairo_stroke(cairo);
        cairo_surface_flush(surface);
        cairo_destroy(cairo);
        cairo_surface_destroy(surface);
    });
}

// The whole view of `job` beside cairo stroking the view's distinct one-pixel segments, one
// stroke each and 4096 to a stroke, each the best of three runs.
void AgainstCairo(const char* name, const FractalJob& job)
{
    const Result view = Best([&job] { DrawWhole(job); }, 3, kMostSeconds);
    const std::vector<std::array<double, 4>> segments = DistinctSegments(job);
    double each = HUGE_VAL;
    double batched = HUGE_VAL;
    for (int run = 0; run < 3; ++run) {
        each = std::min(each, StrokeWithCairo(segments, 1));
        batched = std::min(batched, StrokeWithCairo(segments, 4096));
    }
    std::printf("%-34s %9.3f   cairo strokes its %zu distinct one-pixel segments in %.3f s "
                "(4096 a stroke: %.3f s); the view takes %.2f x that (goal <= 2)\n",
        name, view.seconds, segments.size(), each, batched, view.seconds / std::min(each, batched));
    std::fflush(stdout);
}

// Keeps this process to the first `count` cores it may run on; false when it may run on fewer.
bool KeepToCores(unsigned count)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return false;
    cpu_set_t kept;
    CPU_ZERO(&kept);
    unsigned taken = 0;
    for (std::size_t core = 0; core < CPU_SETSIZE && taken < count; ++core)
        if (CPU_ISSET(core, &allowed)) {
            CPU_SET(core, &kept);
            ++taken;
        }
    return taken == count && sched_setaffinity(0, sizeof kept, &kept) == 0;
}

// The poster of `job` as the renderer writes it, on `cores` cores (its bands on as many
// threads), in a child process: the best of three runs where one takes under 2 s, else one;
// unfinished where this process may not run on that many.
Result PosterOnCores(const FractalJob& job, unsigned cores)
{
    const auto poster = [&job, cores] {
        if (!KeepToCores(cores))
            _exit(1); // reads as unfinished

        CountingBuffer buffer;
        std::ostream out(&buffer);
        (void)WriteViewPicture(out, PictureFormat::Png, job, { .view = Whole(job, 8000, 5200) },
            Smoothing::Antialiased);
    };
    constexpr unsigned kMostPosterSeconds = 120;
    const Result first = InChild(poster, kMostPosterSeconds);
    if (first.seconds < 0 || first.seconds >= 2)
        return first;
    const Result best = Best(poster, 2, kMostPosterSeconds);
    return { std::min(first.seconds, best.seconds),
        std::max(first.peakMegabytes, best.peakMegabytes) };
}

// Every sample's whole view as an 8000 x 5200 poster, at its own iterations and at 40 (or the
// last the budget accepts), on 1 core and on 8: the time, the peak and how much faster 8 are.
void Posters()
{
    constexpr unsigned kCores = 8;
    std::printf("%-32s %6s %9s %8s %9s %8s %7s\n", "poster 8000x5200 of", "iter", "1 core s",
        "peak MB", "8 cores s", "peak MB", "faster");
    double worst = 0;
    std::string worstName;
    double leastGain = HUGE_VAL;
    std::string leastName;
    const auto fits = [](FractalJob job, std::int32_t n) {
        job.iterations = n;
        return Rewriting(job, Rewriting::Use::Draw, false).Fits();
    };
    for (const auto& [name, sample] : Samples()) {
        std::int32_t deep = std::max(sample.iterations, 40);
        while (deep > sample.iterations && !fits(sample, deep))
            --deep;
        for (const std::int32_t n : { sample.iterations, deep }) {
            if (n == deep && deep == sample.iterations && n != 40)
                break; // the budget accepts no more than the sample's own
            FractalJob job = sample;
            job.iterations = n;
            const Result one = PosterOnCores(job, 1);
            const Result eight = PosterOnCores(job, kCores);
            const std::string title = name + (n == sample.iterations ? "" : " (deep)");
            const auto seconds = [](const Result& result) {
                return result.seconds >= 0 ? result.seconds : HUGE_VAL;
            };
            const double gain = seconds(one) / seconds(eight);
            std::printf("%-32s %6d %9.3f %8.1f %9.3f %8.1f %6.1fx\n", title.c_str(), n, one.seconds,
                one.peakMegabytes, eight.seconds, eight.peakMegabytes, gain);
            std::fflush(stdout);
            if (seconds(eight) > worst) {
                worst = seconds(eight);
                worstName = name + " " + std::to_string(n);
            }
            if (gain < leastGain) {
                leastGain = gain;
                leastName = name + " " + std::to_string(n);
            }
        }
    }
    std::printf("posters: the slowest on 8 cores %s at %.3f s (goal < 1 s); the least gain %s "
                "at %.1fx (goal >= 4x); a time of -1 did not finish\n",
        worstName.c_str(), worst, leastName.c_str(), leastGain);
}

} // namespace
} // namespace ramivex

int main(int argc, char** argv)
{
    using namespace ramivex;
    if (argc > 1 && std::strcmp(argv[1], "--sweep") == 0) {
        Sweep();
        return 0;
    }
    if (argc > 3 && std::strcmp(argv[1], "--one") == 0)
        return One(argv[2], std::atoi(argv[3]), argc > 4 ? std::atoi(argv[4]) : 5,
            argc > 5 ? std::atof(argv[5]) : 1.0);
    if (argc > 1 && std::strcmp(argv[1], "--colours") == 0) {
        std::printf("%-34s %9s %8s\n", "measurement", "seconds", "peak MB");
        Colours();
        return 0;
    }
    if (argc > 1 && std::strcmp(argv[1], "--animation") == 0) {
        AnimationMeasurements(argc < 3 || std::strcmp(argv[2], "--frames") != 0);
        return 0;
    }
    if (argc > 1 && std::strcmp(argv[1], "--posters") == 0) {
        Posters();
        return 0;
    }
    if (argc > 1 && std::strcmp(argv[1], "--cairo") == 0) {
        AgainstCairo("whole dragon 24 vs cairo", Dragon(24));
        AgainstCairo("whole bush 8 vs cairo", Bush(8));
        return 0;
    }
    std::printf("%-34s %9s %8s\n", "measurement", "seconds", "peak MB");
    const std::pair<const char*, FractalJob> wholes[] = { { "whole koch 20", Koch(20) },
        { "whole dragon 40", Dragon(40) }, { "whole hilbert 20", Hilbert(20) },
        { "whole sierpinski 30", Sierpinski(30) }, { "whole plant 12", Plant(12) } };
    for (const auto& [name, job] : wholes)
        Report(
            name, [&job] { DrawWhole(job); }, 0.1);

    // Its expansions alone hold 2^25 symbols.
    Report(
        "whole turns 2", [] { DrawWhole(Turns(2)); }, 1.0);

    Report(
        "zoom x10^6 koch 20",
        [] {
            const FractalJob job = Koch(20);
            const ExploreView whole = Whole(job, kDrawingWidth, kDrawingHeight);
            // (3^19, 0) is a point of the curve: the end of its first quarter.
            const double x
                = static_cast<double>((std::pow(3.0L, 19) - whole.origin.x) * whole.scale / 1000);
            const double y = static_cast<double>((0 - whole.origin.y) * whole.scale / 650);
            ViewImage image(kDrawingWidth, kDrawingHeight);
            DrawViewImage(
                image, job, { .view = ZoomedView(whole, 1e6, x, y) }, Smoothing::Antialiased);
        },
        0.1);

    Report(
        "anchored x10^45 koch 100", [] { DrawAnchored(Koch(100), KochAddress(94), 1e45L); }, 0.1);
    Report(
        "anchored steps dragon 200",
        [] {
            const FractalJob job = Dragon(200);
            DrawAnchored(
                job, DragonAddress(186), 3 / Whole(job, kDrawingWidth, kDrawingHeight).scale);
        },
        0.1);
    Report(
        "reanchor x10^45 koch 100",
        [] {
            const FractalJob job = Koch(100);
            ExploreView view
                = AnchoredZoomedView(Whole(job, kDrawingWidth, kDrawingHeight), 1e45L, 0, 0);
            ViewAnchor anchor = KochAddress(94);
            Reanchor(job, Rewriting(job), anchor, view);
        },
        0.05, "< 50 ms");

    // Deep: the cost grows with the depth, linearly at most.
    const std::pair<const char*, FractalJob> deep[] = { { "whole koch 1000", Koch(1000) },
        { "whole koch 10000", Koch(10000) }, { "whole dragon 1000", Dragon(1000) },
        { "whole dragon 30000", Dragon(30000) }, { "whole hilbert 600", Hilbert(600) },
        { "whole hilbert 16000", Hilbert(16000) }, { "whole turns 10000000", Turns(10000000) } };
    for (const auto& [name, job] : deep)
        Report(
            name, [&job] { DrawWhole(job); }, 1.0);

    // The middle depths, where subtrees are a few pixels across.
    const std::pair<const char*, FractalJob> middle[] = { { "whole bush 7", Bush(7) },
        { "whole bush 8", Bush(8) }, { "whole bush 9", Bush(9) }, { "whole weed 10", Weed(10) },
        { "whole peano-gosper 8", PeanoGosper(8) }, { "whole dragon 24", Dragon(24) } };
    for (const auto& [name, job] : middle)
        Report(
            name, [&job] { DrawWhole(job); }, 0.1);

    // The middle depths against cairo stroking the same picture's distinct segments.
    AgainstCairo("whole dragon 24 vs cairo", Dragon(24));
    AgainstCairo("whole bush 8 vs cairo", Bush(8));

    // From the point at 0.3, 0.95 of the whole view: below the curve, beside its lines.
    for (const auto& [name, job] : NearestDrawings()) {
        const std::string title = "nearest line " + std::string(name);
        Report(
            title.c_str(),
            [&job] {
                const ExploreView whole = Whole(job, kDrawingWidth, kDrawingHeight);
                const Vector2 target { whole.origin.x + 300 / whole.scale,
                    whole.origin.y + 617.5L / whole.scale };
                NearestPoint nearest;
                NearestLinePoint(job, target, nearest);
            },
            0.05, "< 50 ms, the whole view's box included");
    }

    // Posters on one thread and on every core this process may run on.
    const std::pair<const char*, FractalJob> posters[]
        = { { "koch 20", Koch(20) }, { "dragon 40", Dragon(40) }, { "plant 12", Plant(12) } };
    for (const auto& [name, job] : posters)
        for (const unsigned threads : { 1u, UsableCores() }) {
            const std::string title
                = "poster 8000x5200 png " + std::string(name) + " on " + std::to_string(threads);
            Report(
                title.c_str(),
                [&job, threads] {
                    CountingBuffer buffer;
                    std::ostream out(&buffer);
                    (void)WriteViewPng(out, job, { .view = Whole(job, 8000, 5200) },
                        Smoothing::Antialiased, threads);
                },
                threads == 1 ? 2.0 : 1.0);
        }

    Report(
        "svg whole bush 8", [] { (void)WholeDocument(Bush(8), PictureFormat::Svg); }, 0, "< 64 MB");
    Report(
        "pdf whole bush 8", [] { (void)WholeDocument(Bush(8), PictureFormat::Pdf); }, 0, "< 64 MB");
    std::printf("%-34s %9.1f MB on disk (goal < 20 MB)\n", "svg whole bush 8",
        static_cast<double>(WholeDocument(Bush(8), PictureFormat::Svg)) / 1e6);

    Colours();

    Report(
        "fit koch 12", [] { (void)FitToArea(Koch(12)); }, 0.1);
    Report(
        "fit dragon 30", [] { (void)FitToArea(Dragon(30)); }, 0.1);
    Report(
        "fit koch 5 (fits)", [] { (void)FitToArea(Koch(5)); }, 0.1);

    AnimationMeasurements();
    return 0;
}

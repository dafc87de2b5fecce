// Views drawn as bands on threads: the same pixels and PNG bytes for every thread count, the
// PNG holding the bands' pixels, and a cancel or a failure that stops every thread.

#include "canvas/view_bands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <new>
#include <png.h>
#include <sstream>
#include <string>
#include <vector>

namespace ramivex {
namespace {

// The dragon deep enough that its small subtrees are stamped from the shared footprints.
const FractalJob kDragon { 0, 0, 0, 18, "FX",
    { { "\"X+YF+\"", "X", "X+YF+" }, { "\"-FX-Y\"", "Y", "-FX-Y" } }, 90.0, kBlack, kWhite };

ExploreView Whole(const FractalJob& job, int width, int height)
{
    PathBox box;
    EXPECT_EQ(WholePathBox(job, box), DrawOutcome::Finished);
    return WholeView(box, width, height);
}

// The view's pixels as 0xAARRGGBB, cut at `edges`, drawn on `threads` threads.
std::vector<std::uint32_t> BandPixels(
    const FractalJob& job, const ExploreView& view, const BandEdges& edges, unsigned threads)
{
    std::vector<std::uint32_t> pixels(
        static_cast<std::size_t>(view.width) * static_cast<std::size_t>(view.height));
    const BandFinish copy = [&](const ViewBand& band, int) {
        for (int y = 0; y < band.Height(); ++y)
            band.ArgbRow(
                y, pixels.data() + static_cast<std::ptrdiff_t>(band.Top() + y) * view.width);
    };
    EXPECT_EQ(DrawViewBands(job, { .view = view }, Smoothing::Antialiased, edges, threads, copy,
                  [](int) { return true; }),
        DrawOutcome::Finished);
    return pixels;
}

std::string Png(const FractalJob& job, const ExploreView& view, unsigned threads)
{
    std::ostringstream out;
    const PictureResult result
        = WriteViewPng(out, job, { .view = view }, Smoothing::Antialiased, threads);
    EXPECT_EQ(result.outcome, DrawOutcome::Finished);
    EXPECT_EQ(result.error, "");
    return out.str();
}

TEST(BandEdges, CutThePictureFromTopToBottom)
{
    const struct {
        BandEdges edges;
        BandEdges expected;
    } cases[] = {
        { EvenBands(10, 3), { 0, 3, 6, 10 } },
        { EvenBands(10, 0), { 0, 10 } },
        { EvenBands(2, 4), { 0, 0, 1, 1, 2 } },
        { BandsOfRows(10, 4), { 0, 4, 8, 10 } },
        { BandsOfRows(8, 4), { 0, 4, 8 } },
        { BandsOfRows(3, 5), { 0, 3 } },
    };

    for (const auto& row : cases)
        EXPECT_EQ(row.edges, row.expected);
}

// Every band count the window and the posters use, on one, two and seven threads.
TEST(ViewBands, PixelsAreTheSameOnEveryThreadCount)
{
    const ExploreView view = Whole(kDragon, 400, 260);
    // Bands of no rows, too, draw nothing.
    const BandEdges withEmpty { 0, 100, 100, 260, 260 };
    for (const BandEdges& edges :
        { EvenBands(260, 8), BandsOfRows(260, 37), EvenBands(260, 1), withEmpty }) {
        const std::vector<std::uint32_t> alone = BandPixels(kDragon, view, edges, 1);
        for (const unsigned threads : { 2u, 7u })
            EXPECT_TRUE(BandPixels(kDragon, view, edges, threads) == alone)
                << edges.size() - 1 << " bands on " << threads << " threads";
    }
}

// A poster of ten bands: the same bytes on every thread count, and they decode to the
// pixels of its bands.
TEST(ViewBands, PngBytesAreTheSameOnEveryThreadCountAndHoldTheBands)
{
    const int width = 2400;
    const int height = 2000; // 18 MB: bands of 218 rows
    const ExploreView view = Whole(kDragon, width, height);
    const std::string alone = Png(kDragon, view, 1);
    for (const unsigned threads : { 2u, 7u })
        EXPECT_TRUE(Png(kDragon, view, threads) == alone) << threads << " threads";

    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, alone.data(), alone.size()));
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    ASSERT_EQ(image.width, static_cast<png_uint_32>(width));
    ASSERT_EQ(image.height, static_cast<png_uint_32>(height));
    const std::vector<std::uint32_t> pixels
        = BandPixels(kDragon, view, BandsOfRows(height, PngBandRows(width, height)), 3);
    std::uint64_t differing = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i)
        differing += (pixels[i] & 0xFFFFFF)
            != (std::uint32_t { rgb[3 * i] } << 16 | std::uint32_t { rgb[3 * i + 1] } << 8
                | rgb[3 * i + 2]);
    EXPECT_EQ(differing, 0u);
}

// Random rules: a seeded bush gives the same PNG bytes on every thread count, and another
// seed another picture.
TEST(ViewBands, SeededRulesGiveTheSameBytesOnEveryThreadCount)
{
    std::ifstream in(std::string(RAMIVEX_SOURCE_DIR) + "/samples/random-bush.rvl");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line.substr(0, line.find('\r')));
    AlphabetOptions options;
    options.branches = true;
    FractalDefinition bush = ReadDefinition(lines, options, ".");
    ASSERT_TRUE(bush.seed.has_value());
    bush.iterations = 14;
    const FractalJob job = JobOf(bush);
    const ExploreView view = Whole(job, 4200, 1000); // 17 MB: several bands
    const std::string alone = Png(job, view, 1);
    for (const unsigned threads : { 2u, 7u })
        EXPECT_TRUE(Png(job, view, threads) == alone) << threads << " threads";
    bush.seed = *bush.seed + 1;
    const FractalJob other = JobOf(bush);
    EXPECT_FALSE(Png(other, Whole(other, 4200, 1000), 3) == alone);
}

// Deep posters where most subtrees lie buried in ink of their colour and are passed over:
// each band decides that from its own pieces alone, so every thread count gives the same
// bytes.
TEST(ViewBands, BuriedSubtreesGiveTheSameBytesOnEveryThreadCount)
{
    const struct {
        const char* file;
        std::int32_t iterations;
        std::uint64_t inked; // at least so many subtrees passed over, buried in their ink
    } rows[] = { { "bush.rvl", 12, 1000 }, { "random-bush.rvl", 14, 1 },
        { "fractal-plant.rvl", 10, 10 } };

    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.file) + " at " + std::to_string(row.iterations));
        std::ifstream in(std::string(RAMIVEX_SOURCE_DIR) + "/samples/" + row.file);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line.substr(0, line.find('\r')));
        AlphabetOptions options;
        options.branches = true;
        FractalDefinition definition = ReadDefinition(lines, options, ".");
        definition.iterations = row.iterations;
        const FractalJob job = JobOf(definition);
        const ExploreView view = Whole(job, 4200, 1000);
        ViewStatistics statistics;
        EXPECT_EQ(
            DrawViewBands(
                job, { .view = view, .statistics = &statistics }, Smoothing::Antialiased,
                BandsOfRows(1000, 150), 1, [](const ViewBand&, int) {}, [](int) { return true; }),
            DrawOutcome::Finished);
        EXPECT_GE(statistics.subtreesInked, row.inked);
        const std::string alone = Png(job, view, 1);
        for (const unsigned threads : { 2u, 7u })
            EXPECT_TRUE(Png(job, view, threads) == alone) << threads << " threads";
    }
}

// A cancel by the progress, a take that refuses, and a band that fails each stop every
// thread; the failure comes back to the caller.
TEST(ViewBands, CancelAndFailureStopEveryThread)
{
    const ExploreView view = Whole(kDragon, 200, 400);
    const BandEdges edges = BandsOfRows(400, 10);
    for (const unsigned threads : { 1u, 4u }) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        std::atomic<int> finished { 0 };
        const BandFinish count = [&](const ViewBand&, int) { ++finished; };
        EXPECT_EQ(DrawViewBands(kDragon,
                      // Full detail walks every symbol, so each band asks the progress
                      // before it can finish; level of detail may finish a band unasked.
                      { .view = view,
                          .detail = ViewDetail::Full,
                          .progress = [](std::uint64_t) { return false; } },
                      Smoothing::Antialiased, edges, threads, count, {}),
            DrawOutcome::Cancelled);
        EXPECT_LT(finished.load(), 40);

        int taken = 0;
        EXPECT_EQ(DrawViewBands(kDragon, { .view = view }, Smoothing::Antialiased, edges, threads,
                      {}, [&](int index) { return ++taken, index < 2; }),
            DrawOutcome::Cancelled);
        EXPECT_EQ(taken, 3);

        const BandFinish fail = [](const ViewBand&, int index) {
            if (index == 5)
                throw std::bad_alloc();
        };
        EXPECT_THROW(DrawViewBands(kDragon, { .view = view }, Smoothing::Antialiased, edges,
                         threads, fail, {}),
            std::bad_alloc);
    }
}

} // namespace
} // namespace ramivex

// Explore views drawn with cairo: the level of detail against the full walk of the same
// view, and the pictures written as PNG, SVG and PDF.

#include "canvas/testing/picture_difference.h"
#include "canvas/view_picture.h"
#include "codec/definition_file.h"
#include "codec/file_access.h"
#include "engine/definition_reader.h"
#include "engine/testing/path_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <png.h>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace ramivex {
namespace {

namespace fs = std::filesystem;

using testing::LevelOfDetailAgainstFullWalk;
using testing::PictureDifference;

void ExpectClose(const PictureDifference& difference)
{
    EXPECT_LE(difference.differingShare, 0.005) << difference.differing << " pixels differ";
    EXPECT_EQ(difference.outOfPlace, 0u);
}

ExploreView Whole(const FractalJob& job, int width, int height)
{
    PathBox box;
    EXPECT_EQ(WholePathBox(job, box), DrawOutcome::Finished);
    return WholeView(box, width, height);
}

// The samples' files, in the order of their names.
std::vector<std::string> SampleFiles()
{
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(fs::path(RAMIVEX_SOURCE_DIR) / "samples"))
        if (entry.path().extension() == ".rvl")
            files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

FractalJob SampleJob(const std::string& file)
{
    std::string bytes;
    EXPECT_TRUE(ReadFileBytes(file, bytes).Ok());
    // The plants need branches; the other samples read the same with them.
    AlphabetOptions options;
    options.branches = true;
    options.letters = true;
    const FractalDefinition definition
        = ReadDefinition(DecodeDefinitionFile(bytes).lines, options, ".");
    EXPECT_FALSE(definition.error.IsError()) << file;
    return JobOf(definition);
}

TEST(ViewPicture, SamplesAreFound)
{
    EXPECT_GE(SampleFiles().size(), 10u);
}

class ViewPictureSample : public ::testing::TestWithParam<std::string> { };

// Every sample at its iterations and two deeper (as far as a full walk stays short), whole
// and zoomed, coloured and in one colour.
TEST_P(ViewPictureSample, SamplesDrawAsTheFullWalk)
{
    FractalJob job = SampleJob(GetParam());
    for (int extra = 0; extra <= 2; ++extra, ++job.iterations) {
        if (GenerationLength(job.axiom, job.rules, job.iterations) > 3000000)
            break;
        for (const Colour draw : { kBlack, kWhite }) {
            job.drawColour = draw;
            SCOPED_TRACE(job.axiom + " at " + std::to_string(job.iterations));
            const ExploreView whole = Whole(job, 400, 260);
            ExpectClose(LevelOfDetailAgainstFullWalk(job, whole));
            ExpectClose(LevelOfDetailAgainstFullWalk(job, ZoomedView(whole, 9, 0.4, 0.6)));
            ExpectClose(LevelOfDetailAgainstFullWalk(job, whole, Smoothing::Aliased));
            if (HasFailure())
                return;
        }
    }
}

// One entry per sample, named after its file: "koch-curve.rvl" is koch_curve.
INSTANTIATE_TEST_SUITE_P(
    Samples, ViewPictureSample, ::testing::ValuesIn(SampleFiles()), [](const auto& row) {
        std::string name = fs::path(row.param).stem().string();
        for (char& byte : name)
            if (!std::isalnum(static_cast<unsigned char>(byte)))
                byte = '_';
        return name;
    });

// Curves that fill an area, deep enough that their small subtrees go into the picture as
// stamped coverage rather than as strokes. Coverage is placed to an eighth of a pixel, so a
// straight edge that lies near the ink threshold may flip as a whole: one column of this
// small picture is 0.9 % of it, so the share allowed is the fuzzer's (at 400 x 260, dragon 24
// and Hilbert 12 differ in 0.3 % and 0 %); no pixel may be out of place.
TEST(ViewPicture, DenseAreaFillingCurvesDrawAsTheFullWalk)
{
    const auto expectClose = [](const PictureDifference& difference) {
        EXPECT_LE(difference.differingShare, 0.02) << difference.differing << " pixels differ";
        EXPECT_EQ(difference.outOfPlace, 0u);
    };
    const FractalJob curves[] = {
        { 0, 0, 0, 20, "FX", { { "\"X+YF+\"", "X", "X+YF+" }, { "\"-FX-Y\"", "Y", "-FX-Y" } }, 90.0,
            kBlack, kWhite },
        { 0, 0, 0, 10, "X",
            { { "\"-YF+XFX+FY-\"", "X", "-YF+XFX+FY-" },
                { "\"+XF-YFY-FX+\"", "Y", "+XF-YFY-FX+" } },
            90.0, kBlack, kWhite },
    };
    for (FractalJob job : curves)
        for (const Colour back : { kWhite, kBlack }) {
            job.backColour = back;
            SCOPED_TRACE(job.axiom + " on " + std::to_string(back));
            const ExploreView whole = Whole(job, 96, 64);
            expectClose(LevelOfDetailAgainstFullWalk(job, whole));
            expectClose(LevelOfDetailAgainstFullWalk(job, ZoomedView(whole, 2, 0.4, 0.6)));
        }
}

// Footprints kept in a store stamp what each view makes of its own, pixel for pixel: for a
// view, a pan of it at the same scale, a zoom, and the first view again, for which the store
// still holds every footprint it needs.
// The middle depths, where subtrees are a few pixels across and steps shorter than a pixel:
// there subtrees that are not dense are stamped from their samples too, instead of every
// line going in one by one.
TEST(ViewPicture, MiddleDepthsDrawAsTheFullWalk)
{
    const struct {
        const char* file;
        std::int32_t iterations;
        std::uint64_t inked; // at least so many subtrees passed over, buried in their ink
    } rows[] = { { "bush.rvl", 7, 500 }, { "weed.rvl", 8, 0 }, { "dragon-curve.rvl", 18, 0 },
        { "fractal-plant.rvl", 8, 0 }, { "peano-gosper-curve.rvl", 6, 0 },
        // Steps of a pixel or more: small subtrees stamped for where they start within a
        // sample.
        { "textbook-koch-1-9c.rvl", 6, 20 }, { "bush.rvl", 5, 0 }, { "weed.rvl", 6, 0 },
        // Footprints made of the footprints of the subtrees inside them.
        { "random-tree.rvl", 9, 10 }, { "random-bush.rvl", 8, 0 } };

    for (const auto& row : rows) {
        FractalJob job = SampleJob((fs::path(RAMIVEX_SOURCE_DIR) / "samples" / row.file).string());
        job.iterations = row.iterations;
        SCOPED_TRACE(std::string(row.file) + " at " + std::to_string(row.iterations));
        const ExploreView whole = Whole(job, 400, 260);
        ViewStatistics statistics;
        ViewImage image(whole.width, whole.height);
        DrawViewImage(
            image, job, { .view = whole, .statistics = &statistics }, Smoothing::Antialiased);
        EXPECT_GT(statistics.subtreesStamped, 100u);
        EXPECT_GE(statistics.subtreesInked, row.inked);
        ExpectClose(LevelOfDetailAgainstFullWalk(job, whole));
        ExpectClose(LevelOfDetailAgainstFullWalk(job, ZoomedView(whole, 1.5, 0.4, 0.6)));
    }
}

// Dense subtrees are stamped the first time they are met, and a footprint's walk passes over
// what its own samples already cover: the bush drawn three times, turned apart, is the same
// picture to the bit in any order, coloured and in one colour.
TEST(ViewPicture, DenseSubtreesDrawTheSameInAnyOrder)
{
    FractalJob job = SampleJob((fs::path(RAMIVEX_SOURCE_DIR) / "samples" / "bush.rvl").string());
    job.iterations = 9;
    job.axiom = "[+F][F][-F]";
    const ExploreView view = Whole(job, 400, 260);
    for (const Colour draw : { kBlack, kWhite }) {
        job.drawColour = draw;
        ViewImage first(view.width, view.height);
        DrawViewImage(first, job, { .view = view }, Smoothing::Antialiased);
        for (const char* axiom : { "[F][+F][-F]", "[-F][F][+F]", "[-F][+F][F]" }) {
            SCOPED_TRACE(std::string(axiom) + " in " + std::to_string(draw));
            FractalJob other = job;
            other.axiom = axiom;
            ViewImage image(view.width, view.height);
            ViewStatistics statistics;
            DrawViewImage(
                image, other, { .view = view, .statistics = &statistics }, Smoothing::Antialiased);
            std::uint64_t differing = 0;
            for (int y = 0; y < view.height; ++y)
                for (int x = 0; x < view.width; ++x)
                    differing += first.Pixel(x, y) != image.Pixel(x, y);
            EXPECT_EQ(differing, 0u);
        }
    }
}

TEST(ViewPicture, StoredFootprintsStampAsTheViewsOwn)
{
    const FractalJob dragon { 0, 0, 0, 30, "FX",
        { { "\"X+YF+\"", "X", "X+YF+" }, { "\"-FX-Y\"", "Y", "-FX-Y" } }, 90.0, kBlack, kWhite };
    const ExploreView whole = Whole(dragon, 400, 260);
    ExploreView panned = whole;
    panned.origin.x -= 37 / whole.scale;
    panned.origin.y += 23 / whole.scale;
    const ExploreView views[] = { whole, panned, ZoomedView(whole, 1.25, 0.4, 0.6), whole };
    FootprintStore store;
    std::size_t held = 0;
    for (std::size_t i = 0; i < std::size(views); ++i) {
        const ExploreView& view = views[i];
        store.Prepare(dragon, view);
        ViewImage own(view.width, view.height);
        ViewImage stored(view.width, view.height);
        DrawViewImage(own, dragon, { .view = view }, Smoothing::Antialiased);
        DrawViewImage(
            stored, dragon, { .view = view, .footprints = &store }, Smoothing::Antialiased);
        // The whole view and the zoom make footprints; the view again makes none.
        if (i == 0 || i == 2) {
            EXPECT_GT(store.Size(), held) << i;
        } else if (i == 3) {
            EXPECT_EQ(store.Size(), held);
        }
        held = store.Size();
        std::uint64_t differing = 0;
        for (int y = 0; y < view.height; ++y)
            for (int x = 0; x < view.width; ++x)
                differing += own.Pixel(x, y) != stored.Pixel(x, y);
        EXPECT_EQ(differing, 0u);
    }
}

// Random rules with colour codes and drifting angles, whole and at random zooms.
TEST(ViewPicture, RandomRuleSetsDrawAsTheFullWalk)
{
    std::mt19937 random(1616);
    std::uniform_real_distribution<double> fraction(0.0, 1.0);
    for (int round = 0; round < 120; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const FractalJob job = testing::RandomJob(random, 200000);
        const ExploreView whole = Whole(job, 160, 120);
        ExpectClose(LevelOfDetailAgainstFullWalk(job, whole));
        ExpectClose(LevelOfDetailAgainstFullWalk(
            job, ZoomedView(whole, 1 + 30 * fraction(random), fraction(random), fraction(random))));
        if (HasFailure())
            return;
    }
}

// Plants so deep that their whole view is made of twigs far below a pixel: their small
// subtrees, which branch, are stamped from the coverage of their strokes.
TEST(ViewPicture, DeepPlantsDrawAsTheFullWalk)
{
    const std::pair<const char*, std::int32_t> plants[]
        = { { "fractal-plant.rvl", 9 }, { "twig-tree.rvl", 9 } };
    for (const auto& [name, iterations] : plants)
        for (const Colour draw : { kBlack, kWhite }) {
            FractalJob job = SampleJob((fs::path(RAMIVEX_SOURCE_DIR) / "samples" / name).string());
            job.iterations = iterations;
            job.drawColour = draw;
            SCOPED_TRACE(std::string(name) + " in " + std::to_string(draw));
            const ExploreView whole = Whole(job, 200, 130);
            ExpectClose(LevelOfDetailAgainstFullWalk(job, whole));
            ExpectClose(LevelOfDetailAgainstFullWalk(job, ZoomedView(whole, 2, 0.5, 0.3)));
        }
}

// The same with branches and a heading: subtrees that save and restore the turtle are
// passed over and drawn as one line by their summaries. Random rules also make the "dashes
// of dashes" that the fuzzer meets (round 109 here differs in 0.53 % of the pixels, with or
// without its brackets), so the share allowed is the fuzzer's; no pixel may be out of place.
TEST(ViewPicture, RandomBranchingRuleSetsDrawAsTheFullWalk)
{
    const auto expectClose = [](const PictureDifference& difference) {
        EXPECT_LE(difference.differingShare, 0.02) << difference.differing << " pixels differ";
        EXPECT_EQ(difference.outOfPlace, 0u);
    };
    std::mt19937 random(1818);
    std::uniform_real_distribution<double> fraction(0.0, 1.0);
    for (int round = 0; round < 120; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const FractalJob job
            = testing::WithBranches(random, testing::RandomJob(random, 200000), 200000);
        const ExploreView whole = Whole(job, 160, 120);
        expectClose(LevelOfDetailAgainstFullWalk(job, whole));
        expectClose(LevelOfDetailAgainstFullWalk(
            job, ZoomedView(whole, 1 + 30 * fraction(random), fraction(random), fraction(random))));
        if (HasFailure())
            return;
    }
}

// Subtrees below the detail that begin and end with moves draw from their first line to
// their last, not over the moves around them.
TEST(ViewPicture, SmallSubtreesDrawOnlyBetweenTheirLines)
{
    const FractalJob job { 0, 0, 0, 12, "G+F", { { "\"GY+FFG\"", "F", "GY+FFG" } }, 90.0, kBlack,
        kBlack };
    const ExploreView whole = Whole(job, 120, 90);
    ExpectClose(LevelOfDetailAgainstFullWalk(job, whole));
    for (const double x : { 0.2, 0.5, 0.8 })
        ExpectClose(LevelOfDetailAgainstFullWalk(job, ZoomedView(whole, 3, x, 0.5)));
}

// A long straight line (with empty branches, which change nothing) that leaves a zoomed view
// over its top right corner pixel: that pixel is covered by about a quarter, so the full
// walk's many short segments ink it and the few long lines of the level of detail fall a
// level short. Neither is out of place.
TEST(ViewPicture, LineOverACornerPixelIsInPlace)
{
    const FractalJob job { 0, 0, 0, 12, "[]-ZF[]", { { "\"[][]FFY\"", "F", "[][]FFY" } }, 137.5,
        kWhite, kBlack };
    const PictureDifference difference
        = LevelOfDetailAgainstFullWalk(job, ZoomedView(Whole(job, 120, 90), 1, 0, 1));
    EXPECT_LE(difference.differing, 1u);
    EXPECT_EQ(difference.outOfPlace, 0u);
}

// Aliased views ink every pixel whose centre lies well within half a pixel of the path, held
// against the exact distances of its lines: where short lines turn, bevelled joins cut the
// corner off and left such pixels out (25 of 3086 in the branching row, 30 of 1304 in the
// coloured one, with colour codes that rewrite the turns). The last row is the example
// reported with gaps, which these details already drew whole here.
TEST(ViewPicture, AliasedViewsInkEveryPixelThePathCovers)
{
    const FractalJob jobs[] = {
        { 0, 0, 0, 6, "[-[]]",
            { { "\"-FF[[]+]\"", "F", "-FF[[]+]" }, { "\"[][]\"", "G", "[][]" },
                { "\"+FGFF[--]\"", "-", "+FGFF[--]" } },
            60.0, kWhite, kBlack, 90.0 },
        { 0, 0, 0, 11, "ZXY",
            { { "\"GYGXFX21\"", "+", "GYGXFX21" }, { "\"3-F\"", "G", "3-F" },
                { "\"+-+FFY+\"", "X", "+-+FFY+" } },
            90.0, kBlack, kBlack },
        { 0, 0, 0, 14, "XF-F",
            { { "\"-+Y-FFG\"", "F", "-+Y-FFG" }, { "\"Y++-\"", "X", "Y++-" },
                { "\"-Y+5\"", "Y", "-Y+5" } },
            7.0, kBlack, kBlack, 33.5 },
    };
    for (const FractalJob& job : jobs)
        for (const ViewDetail detail : { ViewDetail::LevelOfDetail, ViewDetail::Full }) {
            SCOPED_TRACE(job.axiom + (detail == ViewDetail::Full ? " full" : ""));
            const ExploreView view = Whole(job, 160, 120);
            ViewImage image(view.width, view.height);
            DrawViewImage(image, job, { .view = view, .detail = detail }, Smoothing::Aliased);
            const testing::PathPixels pixels = testing::PathPixelsMissed(job, view, image);
            EXPECT_GT(pixels.covered, 1000u);
            EXPECT_EQ(pixels.missed, 0u);
        }
}

// Anti-aliased views cover each pixel as the exact union of the path's lines one pixel wide
// does, to within 32 levels (samples an eighth of a pixel apart against sixteenths), in both
// details: lines the path draws again (a bush of branches that retrace their trunk, zoomed),
// tangles of lines far below a pixel, and a sample's bush. Lines composited one by one made
// retraced lines 2 to 2.2 times as heavy; joined short lines left holes where they turned.
TEST(ViewPicture, AntialiasedViewsCoverAsTheExactPath)
{
    struct Row {
        FractalJob job;
        double zoom;
    };

    const Row rows[] = {
        { { 0, 0, 0, 10, "F", { { "\"+7[FF]--6\"", "F", "+7[FF]--6" } }, 120.0, kWhite, kBlack },
            10 },
        { { 0, 0, 0, 12, "FFF", { { "\"+FF\"", "F", "+FF" } }, 90.0, kWhite, kBlack }, 1 },
        { { 0, 0, 0, 5, "F", { { "\"FF-[-F+F+F]+[+F-F-F]\"", "F", "FF-[-F+F+F]+[+F-F-F]" } }, 22.5,
              kWhite, kBlack, 90.0 },
            1 },
    };
    for (const Row& row : rows)
        for (const ViewDetail detail : { ViewDetail::LevelOfDetail, ViewDetail::Full }) {
            SCOPED_TRACE(
                row.job.rules.front().Transformation + (detail == ViewDetail::Full ? " full" : ""));
            const ExploreView view = ZoomedView(Whole(row.job, 120, 90), row.zoom, 0.6, 0.5);
            ViewImage image(view.width, view.height);
            DrawViewImage(
                image, row.job, { .view = view, .detail = detail }, Smoothing::Antialiased);
            EXPECT_EQ(testing::PixelsOffTheExactCoverage(row.job, view, image, 32), 0u);
        }
}

// Random rules: whole views of a seeded bush deep enough for its twigs (each one of 64
// variants, so most come again only a few times) to be stamped from footprints or drawn as
// usual cover each pixel as the exact union of the path's lines does: none off by more than
// 48 levels, and at most one in ten thousand by more than 32.
TEST(ViewPicture, RandomViewsCoverAsTheExactPath)
{
    FractalJob bush { 0, 0, 0, 0, "[--X][-X][X][+X][++X]",
        { { "\"F[+X]F[-X]+X\"", "X", "F[+X]F[-X]+X" }, { "\"F[-X]F[+X]-X\"", "X", "F[-X]F[+X]-X" },
            { "\"F[+X][-X]FX\"", "X", "F[+X][-X]FX" }, { "\"FF\"", "F", "FF" } },
        20.0, kWhite, kBlack, 90.0 };
    bush = WithRandomRules(bush, 1, {});
    for (const int iterations : { 7, 8 }) {
        SCOPED_TRACE(iterations);
        bush.iterations = iterations;
        const ExploreView view = Whole(bush, 400, 260);
        ViewImage image(view.width, view.height);
        DrawViewImage(image, bush, { .view = view }, Smoothing::Antialiased);
        EXPECT_EQ(testing::PixelsOffTheExactCoverage(bush, view, image, 48), 0u);
        EXPECT_LE(testing::PixelsOffTheExactCoverage(bush, view, image, 32),
            static_cast<std::uint64_t>(view.width * view.height / 10000));
    }
}

// A line the path draws again looks as the line drawn once, in both details: the pixels of
// each path here are within a level of those of its line drawn once, in the view of that
// line at a heading that covers pixels in part. Drawn one by one, the second stroke over
// the first took a half-covered pixel from 127 to 191. Where colours overlap, the later one
// shows whole.
TEST(ViewPicture, RetracedLinesDrawAsTheLineDrawnOnce)
{
    struct Row {
        const char* axiom;
        double angle;
        const char* rule; // for "F", or none
    };

    const Row rows[] = {
        { "[F]F", 0, nullptr }, // a branch and the trunk over it
        { "F+F+F", 180, nullptr }, // there and back and there again
        { "[F]F", 0, "[F]F" }, // each line four times
        { "F[+F-F]", 180, nullptr }, // a branch back along the line and out again
    };
    FractalJob once { 0, 0, 0, 0, "F", {}, 90.0, kWhite, kBlack };
    once.heading = 33;
    const ExploreView view = ZoomedView(Whole(once, 40, 30), 0.5, 0.5, 0.5);
    for (const Row& row : rows)
        for (const ViewDetail detail : { ViewDetail::LevelOfDetail, ViewDetail::Full }) {
            FractalJob job = once;
            job.axiom = row.axiom;
            job.angle = row.angle;
            if (row.rule != nullptr) {
                job.rules = { { std::string("\"") + row.rule + "\"", "F", row.rule } };
                job.iterations = 1;
            }
            SCOPED_TRACE(std::string(row.axiom) + (detail == ViewDetail::Full ? " full" : ""));
            ViewImage drawnOnce(view.width, view.height);
            ViewImage retraced(view.width, view.height);
            DrawViewImage(
                drawnOnce, once, { .view = view, .detail = detail }, Smoothing::Antialiased);
            DrawViewImage(
                retraced, job, { .view = view, .detail = detail }, Smoothing::Antialiased);
            int worst = 0;
            int inked = 0;
            for (int y = 0; y < view.height; ++y)
                for (int x = 0; x < view.width; ++x) {
                    const int a = static_cast<int>(drawnOnce.Pixel(x, y) & 0xFF);
                    const int b = static_cast<int>(retraced.Pixel(x, y) & 0xFF);
                    worst = std::max(worst, std::abs(a - b));
                    inked += a > 0;
                }
            EXPECT_GT(inked, 10);
            EXPECT_LE(worst, 1);
        }
    // Colour codes: the line in red (code 0), then over it in blue (code 5): blue shows,
    // with red only where the edges let the earlier colour through.
    FractalJob coloured = once;
    coloured.drawColour = kBlack;
    coloured.axiom = "0[F]5F";
    ViewImage picture(view.width, view.height);
    DrawViewImage(picture, coloured, { .view = view }, Smoothing::Antialiased);
    std::uint64_t redder = 0;
    for (int y = 0; y < view.height; ++y)
        for (int x = 0; x < view.width; ++x) {
            const std::uint32_t pixel = picture.Pixel(x, y);
            redder += (pixel >> 16 & 0xFF) > (pixel & 0xFF);
        }
    EXPECT_EQ(redder, 0u);
}

const FractalJob kKoch { 0, 0, 0, 5, "F", { { "\"F+F--F+F\"", "F", "F+F--F+F" } }, 60.0, kBlack,
    kBlack };

// Reads a PNG back into 0xRRGGBB pixels.
std::vector<std::uint32_t> DecodePng(const std::string& bytes, int& width, int& height)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    EXPECT_TRUE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()));
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    EXPECT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    std::vector<std::uint32_t> pixels;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
        pixels.push_back(
            std::uint32_t { rgb[i] } << 16 | std::uint32_t { rgb[i + 1] } << 8 | rgb[i + 2]);
    return pixels;
}

// A PNG taller than one band holds the same pixels as the picture drawn in one piece.
TEST(ViewPicture, PngInBandsIsThePictureInOnePiece)
{
    const ExploreView view = Whole(kKoch, 4200, 1100); // 18 MB of pixels: several bands
    std::ostringstream out;
    const PictureResult result = WriteViewPicture(
        out, PictureFormat::Png, kKoch, { .view = view }, Smoothing::Antialiased);
    ASSERT_EQ(result.outcome, DrawOutcome::Finished);
    ASSERT_EQ(result.error, "");
    int width = 0;
    int height = 0;
    const std::vector<std::uint32_t> pixels = DecodePng(out.str(), width, height);
    ASSERT_EQ(width, 4200);
    ASSERT_EQ(height, 1100);
    ViewImage image(4200, 1100);
    DrawViewImage(image, kKoch, { .view = view }, Smoothing::Antialiased);
    std::uint64_t differing = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            differing += (image.Pixel(x, y) & 0xFFFFFF)
                != pixels[static_cast<std::size_t>(y) * 4200 + static_cast<std::size_t>(x)];
    // Lines that cross the edge between two bands are stroked apart in each.
    EXPECT_LE(differing, 4200u);
    EXPECT_FALSE(testing::Inked(image.Pixel(0, 0), kBlack));
}

TEST(ViewPicture, DocumentsBeginAsTheirFormatsDo)
{
    const ExploreView view = Whole(kKoch, 300, 200);
    for (const auto& [format, start] : { std::pair { PictureFormat::Svg, std::string("<?xml") },
             std::pair { PictureFormat::Pdf, std::string("%PDF-") },
             std::pair { PictureFormat::Png, std::string("\x89PNG") } }) {
        std::ostringstream out;
        const PictureResult result
            = WriteViewPicture(out, format, kKoch, { .view = view }, Smoothing::Antialiased);
        EXPECT_EQ(result.outcome, DrawOutcome::Finished);
        EXPECT_EQ(result.error, "");
        EXPECT_EQ(out.str().substr(0, start.size()), start);
    }
}

TEST(ViewPicture, FailedStreamIsReported)
{
    const ExploreView view = Whole(kKoch, 300, 200);
    for (const PictureFormat format :
        { PictureFormat::Png, PictureFormat::Svg, PictureFormat::Pdf }) {
        std::ostringstream out;
        out.setstate(std::ios::badbit);
        const PictureResult result
            = WriteViewPicture(out, format, kKoch, { .view = view }, Smoothing::Antialiased);
        EXPECT_NE(result.error, "");
    }
}

// A picture of one band does what the drawing of its image does, and says so.
TEST(ViewPicture, PictureHandsBackTheStatisticsOfItsDrawing)
{
    FractalJob job = kKoch;
    job.iterations = 8;
    const ExploreView view = ZoomedView(Whole(job, 300, 200), 4, 0.3, 0.6);
    ViewStatistics ofPicture;
    std::ostringstream out;
    const PictureResult result = WriteViewPicture(out, PictureFormat::Png, job,
        { .view = view, .statistics = &ofPicture }, Smoothing::Antialiased);
    ASSERT_EQ(result.outcome, DrawOutcome::Finished);
    ViewStatistics ofImage;
    ViewImage image(300, 200);
    DrawViewImage(image, job, { .view = view, .statistics = &ofImage }, Smoothing::Antialiased);
    EXPECT_GT(ofImage.subtreesPassed, 0u);
    EXPECT_GT(ofImage.linesDrawn, 0u);
    EXPECT_EQ(ofPicture.symbolsWalked, ofImage.symbolsWalked);
    EXPECT_EQ(ofPicture.subtreesPassed, ofImage.subtreesPassed);
    EXPECT_EQ(ofPicture.linesDrawn, ofImage.linesDrawn);
}

TEST(ViewPicture, CancelStopsThePicture)
{
    FractalJob job = kKoch;
    job.iterations = 9;
    const ExploreView view = ZoomedView(Whole(job, 300, 200), 100, 0.5, 0.5);
    std::ostringstream out;
    const PictureResult result = WriteViewPicture(out, PictureFormat::Png, job,
        { .view = view, .progress = [](std::uint64_t) { return false; } }, Smoothing::Antialiased);
    EXPECT_EQ(result.outcome, DrawOutcome::Cancelled);
}

// An image drawn over again (as a band is, and its piece mask with it) holds what a new image
// of the second drawing holds, whatever the first drew: lines, stamps, other colours, or a
// drawing cancelled halfway.
TEST(ViewImage, DrawnAgainItHoldsTheNewDrawingAlone)
{
    const fs::path samples = fs::path(RAMIVEX_SOURCE_DIR) / "samples";
    FractalJob bush = SampleJob((samples / "bush.rvl").string());
    bush.iterations = 6;
    const FractalJob colours = SampleJob((samples / "color-codes.rvl").string());
    FractalJob koch = kKoch;
    koch.iterations = 7;
    const int width = 260;
    const int height = 170;

    struct Drawing {
        const char* name;
        FractalJob job;
        ExploreView view;
        bool cancelled;
    };

    const Drawing drawings[] = {
        { "bush", bush, Whole(bush, width, height), false },
        { "bush cancelled", bush, Whole(bush, width, height), true },
        { "colours", colours, Whole(colours, width, height), false },
        { "koch zoomed", koch, ZoomedView(Whole(koch, width, height), 8, 0.3, 0.6), false },
    };
    const auto draw = [](ViewImage& image, const Drawing& drawing) {
        int calls = 0;
        ViewRequest request { .view = drawing.view };
        if (drawing.cancelled)
            request.progress = [&calls](std::uint64_t) { return ++calls < 3; };
        DrawViewImage(image, drawing.job, request, Smoothing::Antialiased);
    };
    for (const Drawing& first : drawings)
        for (const Drawing& second : drawings) {
            if (second.cancelled)
                continue;
            ViewImage again(width, height);
            draw(again, first);
            draw(again, second);
            ViewImage fresh(width, height);
            draw(fresh, second);
            int differing = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    differing += again.Pixel(x, y) != fresh.Pixel(x, y) ? 1 : 0;
            EXPECT_EQ(differing, 0) << first.name << ", then " << second.name;
        }
}

// The image's layout: opaque premultiplied 0xAARRGGBB, rows a stride apart.
TEST(ViewImage, HoldsOpaqueArgbPixels)
{
    ViewImage image(30, 20);
    ASSERT_TRUE(image.Ok());
    EXPECT_GE(image.Stride(), 30 * 4);
    FractalJob job = kKoch;
    job.backColour = 0x0000FF; // red
    job.drawColour = kWhite;
    DrawViewImage(image, job, { .view = Whole(job, 30, 20) }, Smoothing::Aliased);
    EXPECT_EQ(image.Pixel(0, 0), 0xFFFF0000u);
    EXPECT_FALSE(ViewImage(0, 10).Ok());
    EXPECT_FALSE(ViewImage(40000, 10).Ok());
}

} // namespace
} // namespace ramivex

// Explore views with lines at their width: the level of detail against the full walk of the
// same view, and both against the exact coverage of the path's lines at their widths.

#include "canvas/testing/picture_difference.h"
#include "canvas/view_picture.h"
#include "codec/definition_file.h"
#include "codec/file_access.h"
#include "engine/definition_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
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

FractalJob JobOfLines(const std::vector<std::string>& lines)
{
    AlphabetOptions options;
    options.branches = true;
    options.letters = true;
    const FractalDefinition definition = ReadDefinition(lines, options, ".");
    EXPECT_FALSE(definition.error.IsError()) << definition.error.message;
    EXPECT_TRUE(DrawsWidths(definition));
    return JobOf(definition);
}

FractalJob SampleJob(const std::string& name)
{
    std::string bytes;
    EXPECT_TRUE(
        ReadFileBytes((fs::path(RAMIVEX_SOURCE_DIR) / "samples" / name).string(), bytes).Ok());
    return JobOfLines(DecodeDefinitionFile(bytes).lines);
}

ExploreView Whole(const FractalJob& job, int width, int height)
{
    PathBox box;
    EXPECT_EQ(WholePathBox(job, box), DrawOutcome::Finished);
    return WholeView(box, width, height);
}

// Plants whose branches thin by "!", and the samples that do: at their iterations and two
// deeper (as far as a full walk stays short), whole and zoomed (the widths zoomed with the
// drawing), anti-aliased and aliased, in one colour and coloured. Passed subtrees leave the
// width as their walk would, and small ones drawn as one line draw it at their widest.
TEST(LineWidthPicture, ThinningPlantsDrawAsTheFullWalk)
{
    std::vector<FractalJob> jobs {
        JobOfLines({ "axiom = \"X\"", "rules = {\"X\":\"F[+!X]F[-!X]+!X\",", "\"F\":\"FF\"}",
            "iterations = 4", "angle = 20", "heading = 90", "width = 6" }),
        JobOfLines({ "axiom = \"F\"", "rules = {\"F\":\"FF-[!-F+F+F]+[!+F-F-F]\"}",
            "iterations = 3", "angle = 22.5", "heading = 90", "width = 5", "width factor = 0.6" }),
        // Colour codes and moves between the thinning branches.
        JobOfLines({ "axiom = \"X\"", "rules = {\"X\":\"F1[+!X]G2[-!X]!FX\",", "\"F\":\"FF\"}",
            "iterations = 4", "angle = 30", "heading = 90", "width = 4" }),
    };
    for (const char* name : { "textbook-plant-1-24a.rvl", "textbook-plant-1-24e.rvl" })
        jobs.push_back(SampleJob(name));
    for (FractalJob job : jobs)
        for (int extra = 0; extra <= 2; ++extra, ++job.iterations) {
            if (GenerationLength(job.axiom, job.rules, job.iterations) > 2000000)
                break;
            for (const Colour draw : { kBlack, kWhite }) {
                job.drawColour = draw;
                SCOPED_TRACE(job.axiom + " " + job.rules[0].Transformation + " at "
                    + std::to_string(job.iterations));
                const ExploreView whole = Whole(job, 400, 260);
                const ExploreView zoomed = ZoomedView(whole, 9, 0.4, 0.6);
                ExpectClose(LevelOfDetailAgainstFullWalk(
                    job, whole, Smoothing::Antialiased, job.lineWidth));
                ExpectClose(LevelOfDetailAgainstFullWalk(job, zoomed, Smoothing::Antialiased,
                    ZoomedLineWidth(job.lineWidth, zoomed, whole)));
                ExpectClose(
                    LevelOfDetailAgainstFullWalk(job, whole, Smoothing::Aliased, job.lineWidth));
                if (HasFailure())
                    return;
            }
        }
}

// Anti-aliased views at their widths cover each pixel as the exact union of the path's lines
// at their widths does, to within 32 levels, in both details: each line first * factor^n
// wide for the n "!" in force, never below a pixel.
TEST(LineWidthPicture, AntialiasedViewsCoverAsTheExactPathAtItsWidths)
{
    struct Row {
        FractalJob job;
        double zoom;
    };

    const Row rows[] = {
        { JobOfLines({ "axiom = \"X\"", "rules = {\"X\":\"F[+!X]F[-!X]+!X\",", "\"F\":\"FF\"}",
              "iterations = 4", "angle = 20", "heading = 90", "width = 5" }),
            1 },
        // A bush whose thinner branches retrace their trunks, zoomed.
        { JobOfLines({ "axiom = \"F\"", "rules = {\"F\":\"F+[!FF]--\"}", "iterations = 5",
              "angle = 120", "width = 3", "width factor = 0.6" }),
            4 },
    };
    for (Row row : rows) {
        row.job.drawColour = kWhite;
        row.job.backColour = kBlack;
        for (const ViewDetail detail : { ViewDetail::LevelOfDetail, ViewDetail::Full }) {
            SCOPED_TRACE(
                row.job.rules.front().Transformation + (detail == ViewDetail::Full ? " full" : ""));
            const ExploreView whole = Whole(row.job, 120, 90);
            const ExploreView view = ZoomedView(whole, row.zoom, 0.6, 0.5);
            const double width = ZoomedLineWidth(row.job.lineWidth, view, whole);
            ViewImage image(view.width, view.height);
            DrawViewImage(image, row.job, { .view = view, .detail = detail, .lineWidth = width },
                Smoothing::Antialiased);
            EXPECT_EQ(testing::PixelsOffTheExactCoverage(row.job, view, image, 32, width), 0u);
            // Drawn thin, the same view is off by far more.
            ViewImage thin(view.width, view.height);
            DrawViewImage(
                thin, row.job, { .view = view, .detail = detail }, Smoothing::Antialiased);
            EXPECT_GT(testing::PixelsOffTheExactCoverage(row.job, view, thin, 32, width), 100u);
        }
    }
}

// A first line one pixel wide, without "!", draws the whole view as the thin lines do, pixel
// for pixel: only zooming widens it.
TEST(LineWidthPicture, OnePixelWithoutThinningIsTheThinWholeView)
{
    FractalJob job = JobOfLines({ "axiom = \"X\"", "rules = {\"X\":\"F[+X]F[-X]+X\",",
        "\"F\":\"FF\"}", "iterations = 5", "angle = 20", "width = 1" });
    const ExploreView whole = Whole(job, 300, 200);
    for (const Smoothing smoothing : { Smoothing::Antialiased, Smoothing::Aliased }) {
        ViewImage thin(300, 200);
        ViewImage wide(300, 200);
        DrawViewImage(thin, job, { .view = whole }, smoothing);
        DrawViewImage(wide, job, { .view = whole, .lineWidth = 1 }, smoothing);
        std::uint64_t differing = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x)
                differing += thin.Pixel(x, y) != wide.Pixel(x, y);
        EXPECT_EQ(differing, 0u);
    }
}

} // namespace
} // namespace ramivex

// The renderer's animations: videos read back with FFmpeg's libraries, numbered PNG frames
// against the still whole views, the faults of the options, and interruptions.

#include "canvas/testing/png_pixels.h"
#include "cli/animation_options.h"
#include "cli/tests/render_test_folder.h"
#include "codec/testing/video_probe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace ramivex {
namespace {

namespace fs = std::filesystem;

// A dragon curve: four frames a generation at eight frames for two generations.
const std::vector<std::string> kDragon = { "axiom = \"FX\"", "rules = {\"X\":\"X+YF+\",",
    "\"Y\":\"-FX-Y\"}", "iterations = 6", "angle = 90" };

class RenderAnimation : public RenderTestFolder {
protected:
    std::set<std::string> Contents(const fs::path& folder) const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        return names;
    }

    static std::vector<std::uint32_t> Pixels(const fs::path& png, int& width, int& height)
    {
        std::ifstream in(png, std::ios::binary);
        const std::string bytes { std::istreambuf_iterator<char>(in), {} };
        return testing::PngPixels(bytes, width, height);
    }
};

struct VideoCase {
    const char* name;
    std::vector<std::string> args;
    const char* codec;
    int width;
    int height;
    int frames;
    int fps;
};

class RenderVideo : public RenderAnimation, public ::testing::WithParamInterface<VideoCase> { };

// The video read back has the frames, the size and the frame rate asked for.
TEST_P(RenderVideo, HoldsTheFramesSizeAndRateAskedFor)
{
    const VideoCase& row = GetParam();
    WriteDefinition(kDragon);
    const std::string path = (dir_ / row.name).string();
    std::vector<std::string> args = row.args;
    args.insert(args.end(), { "-o", path, "{file}" });
    const RunResult result = Run(args);
    ASSERT_EQ(result.status, kExitOk) << result.err;
    EXPECT_EQ(result.err, "");
    const testing::ProbedVideo video = testing::ProbeVideo(path);
    ASSERT_EQ(video.error, "");
    EXPECT_EQ(video.codec, row.codec);
    EXPECT_EQ(video.width, row.width);
    EXPECT_EQ(video.height, row.height);
    EXPECT_EQ(video.frames, row.frames);
    EXPECT_EQ(video.rateNumerator, row.fps * video.rateDenominator);
    EXPECT_EQ(Contents(dir_), (std::set<std::string> { "fractal.rvl", row.name }));
}

INSTANTIATE_TEST_SUITE_P(Formats, RenderVideo,
    ::testing::Values(
        VideoCase { "grow.webm",
            { "--animate", "grow", "--frames", "13", "--fps", "24", "--size", "96x64" }, "vp9", 96,
            64, 13, 24 },
        VideoCase { "draw.mp4", { "--animate=draw-on", "--frames=7", "--size=64x48" }, "h264", 64,
            48, 7, 30 },
        VideoCase { "grow.gif", { "--animate", "grow", "--fps", "25", "--frames", "5" }, "gif",
            1000, 650, 5, 25 },
        VideoCase { "draw.apng",
            { "--animate", "draw-on", "--frames", "4", "--fps", "10", "--size", "41x33" }, "apng",
            41, 33, 4, 10 }),
    [](const auto& row) {
        std::string name = row.param.name;
        std::replace(name.begin(), name.end(), '.', '_');
        return name;
    });

// Frames into a folder: numbered PNG images, those at whole generations and the last of a
// draw-on the still whole views of the same size, pixel for pixel.
TEST_F(RenderAnimation, FramesInAFolderAreTheStillWholeViews)
{
    WriteDefinition(kDragon);
    for (const char* kind : { "grow", "draw-on" }) {
        SCOPED_TRACE(kind);
        const fs::path folder = dir_ / kind;
        const RunResult result = Run({ "--animate", kind, "--frames", "13", "--size", "120x80",
            "-o", folder.string() + "/", "{file}" });
        ASSERT_EQ(result.status, kExitOk) << result.err;
        std::set<std::string> expected;
        for (int i = 1; i <= 13; ++i)
            expected.insert(FrameFileName("", i - 1, 13));
        ASSERT_EQ(Contents(folder), expected);
        EXPECT_EQ(*expected.begin(), "frame-0001.png");
        // Generation g is frame 2g (from 0) of 13 over 6 generations.
        for (int generation = 0; generation <= 6; ++generation) {
            if (std::string(kind) == "draw-on" && generation != 6)
                continue;
            std::vector<std::string> still = kDragon;
            still[3] = "iterations = " + std::to_string(generation);
            WriteDefinition(still);
            const fs::path stillPath = dir_ / "still.png";
            ASSERT_EQ(
                Run({ "--whole", "--size", "120x80", "-o", stillPath.string(), "{file}" }).status,
                kExitOk);
            WriteDefinition(kDragon);
            int width = 0;
            int height = 0;
            const std::vector<std::uint32_t> frame
                = Pixels(folder / FrameFileName("", 2 * generation, 13), width, height);
            EXPECT_EQ(width, 120);
            EXPECT_EQ(height, 80);
            EXPECT_EQ(frame, Pixels(stillPath, width, height)) << "generation " << generation;
        }
    }
}

TEST_F(RenderAnimation, InterruptionLeavesNoVideo)
{
    WriteDefinition(kDragon);
    const std::atomic<bool> interrupted { true };
    RendererEnvironment environment;
    environment.interrupted = &interrupted;
    const RunResult result = Run(
        { "--animate", "grow", "--size", "64x48", "-o", "{dir}/out.webm", "{file}" }, environment);
    EXPECT_EQ(result.status, kExitInterrupted);
    EXPECT_EQ(result.err, Expand("ramivex-render: interrupted; {dir}/out.webm was not written\n"));
    EXPECT_EQ(Contents(dir_), (std::set<std::string> { "fractal.rvl" }));
}

TEST_F(RenderAnimation, FaultsOfTheOptionsAreUsageErrors)
{
    WriteDefinition(kDragon);

    const struct {
        std::vector<std::string> args;
        const char* message;
    } rows[] = {
        { { "--animate", "spin", "-o", "a.webm" }, "--animate takes grow or draw-on: spin" },
        { { "--animate", "grow", "--frames", "0", "-o", "a.webm" },
            "--frames takes a whole number from 1 to 100000: 0" },
        { { "--animate", "grow", "--fps", "1.5", "-o", "a.webm" },
            "--fps takes a whole number from 1 to 120: 1.5" },
        { { "-o", "a.webm" }, "the video a.webm needs --animate grow or draw-on" },
        { { "--frames", "10", "-o", "a.png" },
            "--frames and --fps need --animate grow or draw-on" },
        { { "--animate", "grow", "-o", "a.png" },
            "--animate needs -o OUT.webm, OUT.mp4, OUT.gif, OUT.apng or FOLDER/ (for PNG frames)" },
        { { "--animate", "grow", "--format", "svg", "-o", "frames/" },
            "--animate writes the frames in a folder as PNG images: drop --format" },
        { { "--animate", "grow", "--zoom", "2", "-o", "a.webm" },
            "--animate draws whole views: --zoom and --center cannot be combined with it" },
        { { "--animate", "draw-on", "--line-width", "3", "-o", "a.webm" },
            "--animate draws thin lines: --line-width cannot be combined with it" },
        { { "-o", "a.mkv" }, "the output name must end in .png, .svg or .pdf: a.mkv" },
    };

    for (const auto& row : rows) {
        std::vector<std::string> args = row.args;
        args.push_back("{file}");
        const RunResult result = Run(args);
        EXPECT_EQ(result.status, kExitUsage) << row.message;
        EXPECT_EQ(result.err.substr(0, result.err.find('\n')),
            std::string("ramivex-render: ") + row.message);
    }
}

// Odd sides are refused by the video before anything is drawn, and nothing is left.
TEST_F(RenderAnimation, OddSidesOfAWebMAreACannotWrite)
{
    WriteDefinition(kDragon);
    const RunResult result
        = Run({ "--animate", "grow", "--size", "65x48", "-o", "{dir}/out.webm", "{file}" });
    EXPECT_EQ(result.status, kExitCannotWrite);
    EXPECT_EQ(result.err,
        Expand("ramivex-render: cannot write {dir}/out.webm: a webm video needs an even width "
               "and height, not 65x48\n"));
    EXPECT_EQ(Contents(dir_), (std::set<std::string> { "fractal.rvl" }));
}

TEST(FrameFileName, NumbersFromOneWithFourDigitsOrMore)
{
    EXPECT_EQ(FrameFileName("out/", 0, 60), "out/frame-0001.png");
    EXPECT_EQ(FrameFileName("out/", 59, 60), "out/frame-0060.png");
    EXPECT_EQ(FrameFileName("", 99999, 100000), "frame-100000.png");
    EXPECT_EQ(FrameFileName("", 0, 100000), "frame-000001.png");
}

} // namespace
} // namespace ramivex

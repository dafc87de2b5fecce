// The renderer's explore views: their options, refusals and files.

#include "cli/render_command.h"
#include "cli/tests/render_test_folder.h"
#include "cli/view_options.h"
#include "commands/definition_text_edits.h"
#include "engine/definition_reader.h"
#include "engine/explore_anchor.h"
#include "engine/explore_view.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace ramivex {
namespace {

namespace fs = std::filesystem;

using Lines = std::vector<std::string>;

const Lines kKoch = { "origin = (14,446)", "displacement = 4", "axiom = \"F\"",
    "rules = {\"F\":\"F-F++F-F\"}", "iterations = 7", "angle = 60" };

class ViewOptions : public RenderTestFolder {
protected:
    std::string ReadBack(const std::string& name) const
    {
        std::ifstream in(dir_ / name, std::ios::binary);
        return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    }
};

struct RefusalCase {
    const char* name;
    std::vector<std::string> args;
    std::string message;
};

class ViewOptionRefusal : public ViewOptions, public testing::WithParamInterface<RefusalCase> { };

TEST_P(ViewOptionRefusal, ExitsWithUsage)
{
    const auto& c = GetParam();
    WriteDefinition(kKoch);
    const RunResult result = Run(c.args);
    EXPECT_EQ(result.status, kExitUsage);
    EXPECT_EQ(result.err,
        "ramivex-render: " + Expand(c.message)
            + "\nTry 'ramivex-render --help' for more information.\n");
    EXPECT_FALSE(fs::exists(dir_ / "out.png"));
}

INSTANTIATE_TEST_SUITE_P(Table, ViewOptionRefusal,
    testing::Values(
        RefusalCase { "size_too_large", { "--size", "32769x100", "-o", "{dir}/out.png", "{file}" },
            "the picture size 32769x100 is larger than 32768x32768" },
        RefusalCase { "size_far_too_large",
            { "--size=100x99999999999999", "-o", "{dir}/out.png", "{file}" },
            "the picture size 100x99999999999999 is larger than 32768x32768" },
        RefusalCase { "size_without_x", { "--size", "1000", "-o", "{dir}/out.png", "{file}" },
            "--size takes WIDTHxHEIGHT in pixels, such as 1000x650: 1000" },
        RefusalCase { "size_zero", { "--size", "0x10", "-o", "{dir}/out.png", "{file}" },
            "--size takes WIDTHxHEIGHT in pixels, such as 1000x650: 0x10" },
        RefusalCase { "zoom_zero", { "--zoom", "0", "-o", "{dir}/out.png", "{file}" },
            "--zoom takes a number above 0 and up to 1e4000: 0" },
        RefusalCase { "zoom_text", { "--zoom", "deep", "-o", "{dir}/out.png", "{file}" },
            "--zoom takes a number above 0 and up to 1e4000: deep" },
        RefusalCase { "centre_outside", { "--center", "0.5,1.5", "-o", "{dir}/out.png", "{file}" },
            "--center takes X,Y, two fractions from 0 to 1 such as 0.5,0.5: 0.5,1.5" },
        RefusalCase { "zoom_beyond_long_double",
            { "--zoom", "1e4001", "-o", "{dir}/out.png", "{file}" },
            "--zoom takes a number above 0 and up to 1e4000: 1e4001" },
        RefusalCase { "centre_outside_after_the_zoom",
            { "--zoom", "1e45", "--center", "-0.1,0.5", "-o", "{dir}/out.png", "{file}" },
            "--center takes X,Y, two fractions from 0 to 1 such as 0.5,0.5: -0.1,0.5" },
        RefusalCase { "anchor_malformed", { "--anchor", "0..2", "-o", "{dir}/out.png", "{file}" },
            "--anchor takes the address of a subtree, indices joined by points such as 0.2.5: "
            "0..2" },
        RefusalCase { "anchor_with_animation",
            { "--anchor", "0.2", "--animate", "grow", "-o", "{dir}/out.webm", "{file}" },
            "--animate draws whole views, which take no --anchor" },
        RefusalCase { "zoom_without_value", { "-o", "{dir}/out.png", "{file}", "--zoom" },
            "option --zoom needs a value" },
        RefusalCase { "whole_with_value", { "--whole=yes", "-o", "{dir}/out.png", "{file}" },
            "option --whole takes no value" },
        RefusalCase { "view_without_output", { "--whole", "{file}" },
            "the explore view options need -o OUT.png, OUT.svg, OUT.pdf, FOLDER/ or -" },
        RefusalCase { "paper_for_a_png",
            { "--whole", "--paper", "A4", "-o", "{dir}/out.png", "{file}" },
            "--paper is for PDF documents: add -o OUT.pdf or --format pdf" },
        RefusalCase { "paper_without_output", { "--paper", "letter", "{file}" },
            "--paper is for PDF documents: add -o OUT.pdf or --format pdf" },
        RefusalCase { "paper_unknown", { "--paper", "B5", "-o", "{dir}/out.pdf", "{file}" },
            "--paper takes A4, letter or WIDTHxHEIGHT in millimetres from 30 to 5000, such as "
            "148x210: B5" },
        RefusalCase { "paper_too_small", { "--paper=20x200", "-o", "{dir}/out.pdf", "{file}" },
            "--paper takes A4, letter or WIDTHxHEIGHT in millimetres from 30 to 5000, such as "
            "148x210: 20x200" },
        RefusalCase { "format_against_the_name",
            { "--whole", "--format", "pdf", "-o", "{dir}/out.png", "{file}" },
            "--format pdf does not match the output name {dir}/out.png" },
        RefusalCase { "zoom_text_after_equals", { "--zoom=deep", "-o", "{dir}/out.png", "{file}" },
            "--zoom takes a number above 0 and up to 1e4000: deep" },
        RefusalCase { "unknown_format", { "--whole", "--format", "gif", "-o", "-", "{file}" },
            "unknown format gif (png, svg or pdf)" },
        RefusalCase { "fit_with_whole", { "--fit", "--whole", "-o", "{dir}/out.png", "{file}" },
            "--fit cannot be combined with the explore view options: a view fits the whole "
            "drawing by itself" },
        RefusalCase { "colours_unknown", { "--colours", "height", "-o", "{dir}/out.png", "{file}" },
            "--colours takes scheme, path or depth: height" },
        RefusalCase { "palette_unknown",
            { "--colours", "path", "--palette", "jet", "-o", "{dir}/out.png", "{file}" },
            "--palette takes viridis, rainbow or fade, with :CYCLES (1 to 1000000), and fade "
            "with :COLOUR to fade to, such as rainbow:3 or fade:#ff8800: jet" },
        RefusalCase { "palette_no_cycles",
            { "--colours", "path", "--palette", "rainbow:0", "-o", "{dir}/out.png", "{file}" },
            "--palette takes viridis, rainbow or fade, with :CYCLES (1 to 1000000), and fade "
            "with :COLOUR to fade to, such as rainbow:3 or fade:#ff8800: rainbow:0" },
        RefusalCase { "palette_colour_for_a_rainbow",
            { "--colours", "depth", "--palette", "rainbow:#ff0000", "-o", "{dir}/out.png",
                "{file}" },
            "--palette takes viridis, rainbow or fade, with :CYCLES (1 to 1000000), and fade "
            "with :COLOUR to fade to, such as rainbow:3 or fade:#ff8800: rainbow:#ff0000" },
        RefusalCase { "palette_cycles_twice",
            { "--colours", "depth", "--palette", "fade:2:3", "-o", "{dir}/out.png", "{file}" },
            "--palette takes viridis, rainbow or fade, with :CYCLES (1 to 1000000), and fade "
            "with :COLOUR to fade to, such as rainbow:3 or fade:#ff8800: fade:2:3" },
        RefusalCase { "palette_without_colours",
            { "--palette", "rainbow", "-o", "{dir}/out.png", "{file}" },
            "--palette needs --colours path or depth" },
        RefusalCase { "palette_with_the_scheme",
            { "--palette", "rainbow", "--colours", "scheme", "-o", "{dir}/out.png", "{file}" },
            "--palette needs --colours path or depth" },
        RefusalCase { "background_unknown",
            { "--background", "#12345", "-o", "{dir}/out.png", "{file}" },
            "--background takes a color as #rrggbb or a name (black, white, red, ...), or none "
            "for a transparent picture: #12345" },
        RefusalCase { "transparent_animation",
            { "--animate", "grow", "--background", "none", "-o", "{dir}/", "{file}" },
            "--background none is for pictures: the frames of an animation are opaque" },
        RefusalCase { "fit_with_zoom_into_a_folder",
            { "--zoom", "4", "-o", "{dir}/", "{file}", "--fit" },
            "--fit cannot be combined with the explore view options: a view fits the whole "
            "drawing by itself" }),
    [](const auto& row) { return std::string(row.param.name); });

struct FileCase {
    const char* name;
    std::vector<std::string> args;
    const char* output;
    std::string start;
};

class ViewFile : public ViewOptions, public testing::WithParamInterface<FileCase> { };

TEST_P(ViewFile, IsWrittenInItsFormat)
{
    const auto& c = GetParam();
    WriteDefinition(kKoch);
    std::vector<std::string> args = c.args;
    args.push_back("-o");
    args.push_back(std::string("{dir}/") + c.output);
    args.push_back("{file}");
    const RunResult result = Run(args);
    EXPECT_EQ(result.status, kExitOk) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(ReadBack(c.output).substr(0, c.start.size()), c.start);
}

INSTANTIATE_TEST_SUITE_P(Table, ViewFile,
    testing::Values(FileCase { "whole_png", { "--whole" }, "out.png", "\x89PNG" },
        FileCase { "whole_svg", { "--whole" }, "out.svg", "<?xml" },
        FileCase { "whole_pdf", { "--whole" }, "out.PDF", "%PDF-" },
        FileCase { "size_alone", { "--size", "300x200" }, "out.png", "\x89PNG" },
        FileCase {
            "zoomed", { "--zoom", "1e6", "--center=0.33666667,0.71761661" }, "out.png", "\x89PNG" },
        FileCase { "aliased", { "--aliased" }, "out.png", "\x89PNG" },
        FileCase { "largest_side", { "--size", "32768x1" }, "out.png", "\x89PNG" },
        FileCase { "values_after_equals", { "--size=300x200", "--zoom=2", "--center=0.5,0.5" },
            "out.png", "\x89PNG" },
        FileCase { "format_that_matches", { "--whole", "--format=pdf" }, "out.pdf", "%PDF-" },
        FileCase { "designed_pdf", {}, "out.pdf", "%PDF-" },
        FileCase { "view_on_a4", { "--whole", "--paper", "a4" }, "out.pdf", "%PDF-" },
        FileCase { "designed_on_paper", { "--paper", "148x210" }, "out.pdf", "%PDF-" },
        FileCase { "along_the_path", { "--colours", "path" }, "out.png", "\x89PNG" },
        FileCase { "by_depth_in_rainbows", { "--colours=depth", "--palette=Rainbow:3" }, "out.svg",
            "<?xml" },
        FileCase {
            "fading", { "--colours", "PATH", "--palette", "fade:#FF8800:2" }, "out.pdf", "%PDF-" },
        FileCase { "background_chosen", { "--background", "Orange" }, "out.png", "\x89PNG" },
        FileCase { "background_none", { "--background", "none" }, "out.svg", "<?xml" }),
    [](const auto& row) { return std::string(row.param.name); });

// The colour and background options at their start values draw the view as without them;
// others change it, and without a background a PNG has alpha (colour type 6).
TEST_F(ViewOptions, ColourOptionsAtTheirStartDrawAsWithout)
{
    WriteDefinition(kKoch);
    const auto written = [&](std::vector<std::string> args) {
        args.insert(args.end(), { "-o", "{dir}/out.png", "{file}" });
        const RunResult result = Run(args);
        EXPECT_EQ(result.status, kExitOk) << result.err;
        return ReadBack("out.png");
    };
    const std::string plain = written({ "--whole" });
    EXPECT_EQ(written({ "--whole", "--colours", "scheme" }), plain);
    EXPECT_EQ(written({ "--colours", "path", "--colours", "scheme" }), plain);
    EXPECT_NE(written({ "--colours", "path" }), plain);
    EXPECT_NE(written({ "--background", "red" }), plain);
    const std::string transparent = written({ "--background", "none" });
    ASSERT_GT(transparent.size(), 26u);
    EXPECT_EQ(transparent[25], 6);
    EXPECT_EQ(plain[25], 2);
}

// Views draw the ideal path from its own origin with unit steps: a definition without origin
// and displacement lines draws without --x0, --y0 and --displacement, and values out of range
// are not looked at.
struct StartlessCase {
    const char* name;
    std::vector<std::string> args;
    const char* written; // in the folder, or empty for standard output
};

class StartlessView : public ViewOptions, public testing::WithParamInterface<StartlessCase> { };

TEST_P(StartlessView, IsDrawn)
{
    const auto& c = GetParam();
    WriteDefinition(
        { "axiom = \"F\"", "rules = {\"F\":\"F-F++F-F\"}", "iterations = 7", "angle = 60" });
    const RunResult result = Run(c.args);
    EXPECT_EQ(result.status, kExitOk);
    EXPECT_EQ(result.err, "");
    const std::string picture = *c.written == '\0' ? result.out : ReadBack(c.written);
    EXPECT_GT(picture.size(), 100u);
}

INSTANTIATE_TEST_SUITE_P(Table, StartlessView,
    testing::Values(
        StartlessCase { "whole", { "--whole", "-o", "{dir}/out.png", "{file}" }, "out.png" },
        StartlessCase {
            "size", { "--size", "300x200", "-o", "{dir}/out.svg", "{file}" }, "out.svg" },
        StartlessCase { "zoom", { "--zoom", "2", "-o", "{dir}/out.pdf", "{file}" }, "out.pdf" },
        StartlessCase {
            "centre", { "--center", "0.5,0.6", "-o", "{dir}/out.png", "{file}" }, "out.png" },
        StartlessCase {
            "antialias", { "--antialias", "-o", "{dir}/out.png", "{file}" }, "out.png" },
        StartlessCase { "aliased", { "--aliased", "-o", "{dir}/out.png", "{file}" }, "out.png" },
        StartlessCase {
            "folder", { "--whole", "-o", "{dir}/views/", "{file}" }, "views/fractal.png" },
        StartlessCase {
            "standard_output", { "--whole", "--format", "svg", "-o", "-", "{file}" }, "" },
        StartlessCase { "start_out_of_range",
            { "--x0", "5000", "--displacement", "1", "--whole", "-o", "{dir}/out.png", "{file}" },
            "out.png" }),
    [](const auto& row) { return std::string(row.param.name); });

// The designed picture still needs its start point.
TEST_F(ViewOptions, DesignedPictureStillNeedsAStartPoint)
{
    WriteDefinition(
        { "axiom = \"F\"", "rules = {\"F\":\"F-F++F-F\"}", "iterations = 7", "angle = 60" });
    const RunResult result = Run({ "-o", "{dir}/out.png", "{file}" });
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err,
        Expand("ramivex-render: {file}: Invalid drawing data: Initial X-coordinate must be "
               "between 0 and 999\n"));
}

// A view that shows no line is written with status 0 and a warning that says why.
struct EmptyViewCase {
    const char* name;
    std::vector<std::string> definition;
    std::vector<std::string> args;
    std::string warning;
};

class EmptyView : public ViewOptions, public testing::WithParamInterface<EmptyViewCase> { };

TEST_P(EmptyView, IsWrittenWithAWarning)
{
    const auto& c = GetParam();
    WriteDefinition(c.definition);
    const RunResult result = Run(c.args);
    EXPECT_EQ(result.status, kExitOk);
    EXPECT_EQ(result.err, Expand(c.warning));
    const std::string& output = c.args[c.args.size() - 2];
    EXPECT_TRUE(output == "-" || fs::exists(Expand(output)));
}

const std::string kBeside = " shows no line of the drawing; the view lies beside it (try another "
                            "--center or a smaller --zoom)\n";

INSTANTIATE_TEST_SUITE_P(Table, EmptyView,
    testing::Values(
        EmptyViewCase { "png_beside_the_curve", kKoch,
            { "--zoom", "1e6", "--center", "0.33,0.71", "-o", "{dir}/out.png", "{file}" },
            "ramivex-render: warning: {dir}/out.png" + kBeside },
        EmptyViewCase { "svg_beside_the_curve", kKoch,
            { "--zoom", "1e6", "--center", "0.33,0.71", "-o", "{dir}/out.svg", "{file}" },
            "ramivex-render: warning: {dir}/out.svg" + kBeside },
        EmptyViewCase { "pdf_beside_the_curve_to_standard_output", kKoch,
            { "--zoom", "1e6", "--center", "0.33,0.71", "--format", "pdf", "-o", "-", "{file}" },
            "ramivex-render: warning: standard output" + kBeside },
        EmptyViewCase { "aliased_corner", kKoch,
            { "--zoom", "50", "--center", "0,0", "--aliased", "-o", "{dir}/out.png", "{file}" },
            "ramivex-render: warning: {dir}/out.png" + kBeside },
        EmptyViewCase { "drawing_without_lines",
            { "axiom = \"G\"", "rules = {\"G\":\"G+G\"}", "iterations = 3", "angle = 60" },
            { "--whole", "-o", "{dir}/out.png", "{file}" },
            "ramivex-render: warning: {dir}/out.png shows no line: the drawing has no lines\n" }),
    [](const auto& row) { return std::string(row.param.name); });

// "-o -" takes a view in the format --format names, with exactly the bytes of the file.
TEST_F(ViewOptions, ViewGoesToStandardOutput)
{
    WriteDefinition(kKoch);
    for (const std::string format : { "png", "svg", "pdf" }) {
        SCOPED_TRACE(format);
        const RunResult file
            = Run({ "--whole", "--size", "200x130", "-o", "{dir}/view." + format, "{file}" });
        ASSERT_EQ(file.status, kExitOk) << file.err;
        const RunResult piped
            = Run({ "--whole", "--size", "200x130", "--format", format, "-o", "-", "{file}" });
        EXPECT_EQ(piped.status, kExitOk) << piped.err;
        EXPECT_EQ(piped.err, "");
        // Every format is the same byte for byte: a PDF holds no time of its making.
        EXPECT_TRUE(piped.out == ReadBack("view." + format));
        EXPECT_GT(piped.out.size(), 100u);
    }
}

// The designed picture is a PDF document by every route, the same bytes each time, titled
// with the definition file's name; on paper its page is the sheet's.
TEST_F(ViewOptions, DesignedPictureIsAPdfByEveryRoute)
{
    WriteDefinition(kKoch);
    fs::create_directory(dir_ / "pictures");
    const RunResult file = Run({ "-o", "{dir}/koch.pdf", "{file}" });
    ASSERT_EQ(file.status, kExitOk) << file.err;
    const RunResult piped = Run({ "--format", "pdf", "-o", "-", "{file}" });
    EXPECT_EQ(piped.status, kExitOk) << piped.err;
    const RunResult folder = Run({ "--format", "pdf", "-o", "{dir}/pictures/", "{file}" });
    EXPECT_EQ(folder.status, kExitOk) << folder.err;
    const std::string pdf = ReadBack("koch.pdf");
    EXPECT_TRUE(piped.out == pdf);
    EXPECT_TRUE(ReadBack("pictures/fractal.pdf") == pdf);
    // "fractal.rvl" in UTF-16.
    EXPECT_NE(
        pdf.find("/Title <FEFF006600720061006300740061006C002E00720076006C>"), std::string::npos);
    EXPECT_NE(pdf.find("/MediaBox [0 0 1000 650]"), std::string::npos);
    const RunResult letter = Run({ "--paper", "letter", "-o", "{dir}/letter.pdf", "{file}" });
    EXPECT_EQ(letter.status, kExitOk) << letter.err;
    EXPECT_NE(ReadBack("letter.pdf").find("/MediaBox [0 0 792 612]"), std::string::npos);
}

// An output folder gets one view per definition file, named after it.
TEST_F(ViewOptions, ViewsGoIntoAnOutputFolder)
{
    WriteDefinition(kKoch);
    fs::copy_file(file_, dir_ / "second.rvl");
    fs::create_directory(dir_ / "views");
    const RunResult result = Run(
        { "--zoom", "3", "--format", "pdf", "-o", "{dir}/views/", "{file}", "{dir}/second.rvl" });
    EXPECT_EQ(result.status, kExitOk) << result.err;
    EXPECT_EQ(ReadBack("views/fractal.pdf").substr(0, 5), "%PDF-");
    EXPECT_EQ(ReadBack("views/second.pdf").substr(0, 5), "%PDF-");
    const RunResult png = Run({ "--whole", "-o", "{dir}/views/", "{file}" });
    EXPECT_EQ(png.status, kExitOk) << png.err;
    EXPECT_EQ(ReadBack("views/fractal.png").substr(0, 4), "\x89PNG");
}

// Branches and the heading line draw in a view as in the designed picture: the plant starts
// at the bottom of the whole view and grows upward.
TEST_F(ViewOptions, PlantWithBranchesGrowsUpward)
{
    WriteDefinition({ "origin = (499,578)", "displacement = 2", "axiom = \"X\"",
        "rules = {\"X\":\"F[+X]F[-X]+X\",", "\"F\":\"FF\"}", "iterations = 5", "angle = 20",
        "heading = 90" });
    const RunResult refused = Run({ "--whole", "-o", "{dir}/plant.svg", "{file}" });
    EXPECT_EQ(refused.status, 3);
    const RunResult result = Run({ "--branches", "--whole", "--size", "300x300", "--aliased",
        "--format", "svg", "-o", "-", "{file}" });
    ASSERT_EQ(result.status, kExitOk) << result.err;
    // The first line starts at the path's start: the middle of the bottom margin's edge.
    const auto move = result.out.find("d=\"m");
    ASSERT_NE(move, std::string::npos);
    std::istringstream first(result.out.substr(move + 4));
    double x = 0;
    double y = 0;
    first >> x >> y;
    EXPECT_NEAR(y, 290, 0.5);
    EXPECT_GT(x, 20);
    EXPECT_LT(x, 280);
}

TEST_F(ViewOptions, InterruptedViewLeavesNothing)
{
    WriteDefinition(kKoch);
    std::atomic<bool> interrupted { true };
    RendererEnvironment environment;
    environment.interrupted = &interrupted;
    const RunResult result = Run({ "--whole", "-o", "{dir}/out.png", "{file}" }, environment);
    EXPECT_EQ(result.status, kExitInterrupted);
    EXPECT_EQ(result.err, Expand("ramivex-render: interrupted; {dir}/out.png was not written\n"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(ViewOptions, MissingFolderCannotBeWritten)
{
    WriteDefinition(kKoch);
    const RunResult result = Run({ "--whole", "-o", "{dir}/no/out.pdf", "{file}" });
    EXPECT_EQ(result.status, kExitCannotWrite);
    EXPECT_EQ(result.err.rfind(Expand("ramivex-render: cannot write {dir}/no/out.pdf: "), 0), 0u);
}

// A view line draws its view, as the options of ViewArguments do, unless the options say
// otherwise: each row's picture from the definition with the line is the one its options
// draw from the definition without it. "{x},{y}" in the options stands for the line's centre.
struct ViewLineCase {
    const char* name;
    std::vector<std::string> withLine;
    std::vector<std::string> without;
};

class ViewLine : public ViewOptions, public testing::WithParamInterface<ViewLineCase> { };

const Lines kSmallKoch = { "origin = (14,446)", "displacement = 4", "axiom = \"F\"",
    "rules = {\"F\":\"F-F++F-F\"}", "iterations = 4", "angle = 60" };

// A PNG file's bytes without its tEXt and iTXt chunks.
std::string WithoutTextChunks(const std::string& png)
{
    std::string kept = png.substr(0, 8);
    for (std::size_t at = 8; at + 12 <= png.size();) {
        std::uint32_t length = 0;
        for (std::size_t i = 0; i < 4; ++i)
            length = (length << 8) | static_cast<unsigned char>(png[at + i]);
        const std::string type = png.substr(at + 4, 4);
        if (type != "tEXt" && type != "iTXt")
            kept += png.substr(at, 12 + length);
        at += 12 + length;
    }
    return kept;
}

// The line's view at x10^12: centred on the start of the path, where its first line begins.
DefinitionView StartView()
{
    const FractalDefinition read = ReadDefinition(kSmallKoch, AlphabetOptions {}, ".");
    FractalJob job;
    job.axiom = read.axiom;
    job.rules = read.rules;
    job.iterations = read.iterations;
    job.angle = read.angle;
    PathBox box;
    EXPECT_EQ(WholePathBox(job, box), DrawOutcome::Finished);
    const ExploreView whole = WholeView(box, 1000, 650);
    return { 1e12L, -whole.origin.x * whole.scale / 1000, -whole.origin.y * whole.scale / 650 };
}

TEST_P(ViewLine, DrawsItsViewUnlessTheOptionsSayOtherwise)
{
    const auto& c = GetParam();
    const DefinitionView view = StartView();
    const std::string centre
        = ViewArguments(view).substr(ViewArguments(view).find("--center ") + 9);
    const auto run = [&](const Lines& lines, std::vector<std::string> args) {
        WriteDefinition(lines);
        for (std::string& arg : args)
            if (arg == "{x},{y}")
                arg = centre;
        args.insert(args.end(), { "-o", "{dir}/out.png", "{file}" });
        RunResult result = Run(args);
        return std::pair { result, ReadBack("out.png") };
    };
    Lines lines = kSmallKoch;
    lines.push_back(ViewLineText(view));
    const auto [withLine, withLinePicture] = run(lines, c.withLine);
    const auto [without, withoutPicture] = run(kSmallKoch, c.without);
    EXPECT_EQ(withLine.status, kExitOk) << withLine.err;
    EXPECT_EQ(withLine.err, without.err);
    EXPECT_EQ(without.status, kExitOk) << without.err;
    // The same picture; a fit's designed one keeps the definition as it was, with its line.
    if (c.withLine == std::vector<std::string> { "--fit" }) {
        EXPECT_TRUE(WithoutTextChunks(withLinePicture) == WithoutTextChunks(withoutPicture));
        EXPECT_NE(withLinePicture.find("\nview = zoom"), std::string::npos);
    } else {
        EXPECT_TRUE(withLinePicture == withoutPicture);
    }
    // The line's own view shows the path.
    if (c.withLine.empty()) {
        EXPECT_EQ(withLine.err, "");
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ViewLine,
    testing::Values(ViewLineCase { "line", {}, { "--zoom", "1e12", "--center", "{x},{y}" } },
        ViewLineCase { "whole", { "--whole" }, { "--whole" } },
        ViewLineCase { "zoom", { "--zoom", "3" }, { "--zoom", "3", "--center", "{x},{y}" } },
        ViewLineCase { "centre", { "--center", "0.5,0.5" }, { "--zoom", "1e12" } },
        ViewLineCase { "size", { "--size", "300x200" },
            { "--size", "300x200", "--zoom", "1e12", "--center", "{x},{y}" } },
        ViewLineCase { "fit_draws_the_designed_picture", { "--fit" }, { "--fit" } }),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ViewArguments, AreTheViewLinesNumbers)
{
    EXPECT_EQ(ViewArguments({ 2, 0.5L, 0.25L }), "--zoom 2 --center 0.5,0.25");
    EXPECT_EQ(ViewArguments({ 1e12L, 0.1L, 1 }), "--zoom 1e+12 --center 0.1,1");
    EXPECT_EQ(ViewArguments({ 1e45L, -0.5L, 2e-46L, { 0, 2, 5 } }),
        "--zoom 1e+45 --center -0.5,2e-46 --anchor 0.2.5");
}

// A picture that Ramivex wrote draws again from the definition it keeps, in every format:
// the same picture, with the same definition kept; one from elsewhere is refused.
class PictureInput : public ViewOptions, public testing::WithParamInterface<const char*> { };

TEST_P(PictureInput, DrawsTheDefinitionItKeeps)
{
    Lines lines = kSmallKoch;
    lines.push_back(ViewLineText(StartView()));
    WriteDefinition(lines);
    const std::string first = std::string("first.") + GetParam();
    ASSERT_EQ(Run({ "-o", "{dir}/" + first, "{file}" }).status, kExitOk);
    const std::string second = std::string("second.") + GetParam();
    const RunResult again = Run({ "-o", "{dir}/" + second, "{dir}/" + first });
    EXPECT_EQ(again.status, kExitOk) << again.err;
    EXPECT_EQ(again.err, "");
    // A PDF's title is the name of the file it was drawn from.
    if (std::string(GetParam()) == "pdf") {
        EXPECT_NE(ReadBack(second).find("/Subject"), std::string::npos);
    } else {
        EXPECT_TRUE(ReadBack(first) == ReadBack(second));
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, PictureInput, testing::Values("png", "svg", "pdf"));

// Koch at 100 iterations, 5e47 steps long: views of it at 1e45 need an anchor.
const Lines kDeepKoch
    = { "axiom = \"F\"", "rules = {\"F\":\"F-F++F-F\"}", "iterations = 100", "angle = 60" };

// An anchored view draws the same PNG from its view line, from the options that copy it, and
// from the picture it wrote; a zoom too deep for long double is anchored, and its picture
// keeps the anchored line, which draws it again.
TEST_F(ViewOptions, AnchoredViewsRoundTrip)
{
    std::string address = "0";
    for (int level = 0; level < 94; ++level)
        address += "." + std::to_string("0257"[level * 7 % 4] - '0');
    const DefinitionView view { 1e45L, 1e-47L, -2e-47L, ConvertAnchor(address)->address };
    Lines lines = kDeepKoch;
    lines.push_back(ViewLineText(view));
    WriteDefinition(lines);
    const RunResult fromLine = Run({ "-o", "{dir}/line.png", "{file}" });
    ASSERT_EQ(fromLine.status, kExitOk) << fromLine.err;
    EXPECT_EQ(fromLine.err, "");
    EXPECT_NE(ReadBack("line.png").find(ViewLineText(view)), std::string::npos);
    const RunResult fromPicture = Run({ "-o", "{dir}/again.png", "{dir}/line.png" });
    ASSERT_EQ(fromPicture.status, kExitOk) << fromPicture.err;
    EXPECT_TRUE(ReadBack("line.png") == ReadBack("again.png"));
    WriteDefinition(kDeepKoch);
    std::vector<std::string> args { "-o", "{dir}/options.png", "{file}" };
    std::istringstream copied(ViewArguments(view));
    for (std::string word; copied >> word;)
        args.push_back(word);
    const RunResult fromOptions = Run(args);
    ASSERT_EQ(fromOptions.status, kExitOk) << fromOptions.err;
    EXPECT_TRUE(
        WithoutTextChunks(ReadBack("line.png")) == WithoutTextChunks(ReadBack("options.png")));

    // Beyond 1e15 without an anchor: the picture keeps the view line it was anchored to.
    const RunResult deep = Run({ "--zoom", "1e20", "-o", "{dir}/deep.png", "{file}" });
    ASSERT_EQ(deep.status, kExitOk) << deep.err;
    const std::string picture = ReadBack("deep.png");
    EXPECT_NE(picture.find("view = zoom 1e+20 center "), std::string::npos);
    EXPECT_NE(picture.find(" anchor 0."), std::string::npos);
    const RunResult reopened = Run({ "-o", "{dir}/reopened.png", "{dir}/deep.png" });
    ASSERT_EQ(reopened.status, kExitOk) << reopened.err;
    EXPECT_TRUE(ReadBack("reopened.png") == picture);
}

TEST_F(ViewOptions, AnAnchorThatNamesNoSubtreeIsRefused)
{
    WriteDefinition(kDeepKoch);
    const RunResult result = Run({ "--anchor", "0.1", "-o", "{dir}/out.png", "{file}" });
    EXPECT_EQ(result.status, kExitUsage);
    EXPECT_NE(result.err.find(": the view's anchor 0.1 names no subtree of this drawing\n"),
        std::string::npos)
        << result.err;
    EXPECT_FALSE(fs::exists(dir_ / "out.png"));
}

TEST_F(ViewOptions, PictureFromElsewhereIsRefused)
{
    WriteDefinition(kSmallKoch);
    ASSERT_EQ(Run({ "--whole", "-o", "{dir}/view.png", "{file}" }).status, kExitOk);
    std::string png = ReadBack("view.png");
    // Without its chunks the picture is one that any program might have written.
    const std::size_t itxt = png.find("iTXt") - 4;
    const std::size_t idat = png.find("IDAT") - 4;
    png.erase(itxt, idat - itxt);
    WriteFile(dir_ / "other.png", png);
    const RunResult result = Run({ "-o", "{dir}/again.png", "{dir}/other.png" });
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("other.png: the picture holds no definition: only pictures that "
                              "Ramivex wrote can be drawn again"),
        std::string::npos)
        << result.err;
}

} // namespace
} // namespace ramivex

// Lines at their width: the width and width factor lines, "!" with all letters, and views that
// draw each line at its width, held to the full walk of the ideal path.
#include "engine/definition_reader.h"
#include "engine/explore_view.h"
#include "engine/rewriting.h"
#include "engine/testing/path_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace ramivex {
namespace {

using Lines = std::vector<std::string>;

// A plant whose branches thin, with the lines given after its required ones.
Lines Plant(const Lines& after)
{
    Lines lines { "axiom = \"X\"", "rules = {\"X\":\"F[+!X]F[-!X]+!X\",", "\"F\":\"FF\"}",
        "iterations = 3", "angle = 20" };
    lines.insert(lines.end(), after.begin(), after.end());
    return lines;
}

struct WidthCase {
    const char* name;
    Lines after;
    std::string message;
    std::optional<std::size_t> line = std::nullopt;
    std::optional<double> width = std::nullopt;
    std::optional<double> factor = std::nullopt;
    double heading = 0;
};

class WidthReading : public ::testing::TestWithParam<WidthCase> { };

// Read as the heading line is: after the required lines, in any order with the other trailing
// lines, each at most once, a fault naming its own line.
TEST_P(WidthReading, MessageLineAndValues)
{
    const WidthCase& c = GetParam();
    AlphabetOptions options;
    options.branches = true;
    options.letters = true;
    const FractalDefinition read = ReadDefinition(Plant(c.after), options, ",");
    EXPECT_EQ(read.error.message, c.message);
    EXPECT_EQ(read.error.line, c.line);
    EXPECT_EQ(read.width, c.width);
    EXPECT_EQ(read.widthFactor, c.factor);
    EXPECT_EQ(read.heading, c.heading);
    if (c.message.empty()) {
        EXPECT_EQ(read.roles.Of('!'), SymbolRole::ScaleWidth);
        const FractalJob job = JobOf(read);
        EXPECT_EQ(job.lineWidth, c.width.value_or(1.0));
        EXPECT_EQ(job.widthFactor, c.factor.value_or(0.7));
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, WidthReading,
    ::testing::Values(WidthCase { "none", {}, "" },
        WidthCase { "width", { "width = 6" }, "", std::nullopt, 6.0 },
        // The locale's decimal separator (here a comma), as for the heading and the angle.
        WidthCase { "widthWithSeparator", { "width = 2,5" }, "", std::nullopt, 2.5 },
        WidthCase { "factor", { "width factor = 0,5" }, "", std::nullopt, std::nullopt, 0.5 },
        WidthCase {
            "factorWithoutSpaces", { "widthfactor=1" }, "", std::nullopt, std::nullopt, 1.0 },
        WidthCase { "amongTheOthers",
            { "width factor = 0,8 # thinner", "heading = 90", "seed = 3", "width = 4" }, "",
            std::nullopt, 4.0, 0.8, 90 },
        WidthCase { "largest", { "width = 1000" }, "", std::nullopt, 1000.0 },
        WidthCase { "secondWidthEndsTheLines", { "width = 3", "width = 5", "heading = 90" }, "",
            std::nullopt, 3.0 },
        WidthCase { "afterAnotherEntryIgnored", { "note", "width = nonsense" }, "" },
        WidthCase { "zero", { "width = 0" }, "Invalid width definition", 6 },
        // What was read before the fault stays.
        WidthCase { "negative", { "heading = 90", "width = -2" }, "Invalid width definition", 7,
            std::nullopt, std::nullopt, 90 },
        WidthCase { "tooWide", { "width = 1000,5" }, "Invalid width definition", 6 },
        WidthCase { "empty", { "width =" }, "Invalid width definition", 6 },
        WidthCase { "word", { "width = thick" }, "Invalid width definition", 6 },
        WidthCase { "point", { "width = 2.5" }, "Invalid width definition", 6 },
        WidthCase { "factorZero", { "width factor = 0" }, "Invalid width factor definition", 6 },
        WidthCase {
            "factorAboveOne", { "width factor = 1,5" }, "Invalid width factor definition", 6 },
        WidthCase { "factorEmpty", { "width = 2", "width factor =" },
            "Invalid width factor definition", 7, 2.0 }),
    [](const auto& row) { return std::string(row.param.name); });

// "!" is a symbol and a variable only with all letters; a definition asks for lines at their
// width with a width line, a width factor line or a "!".
TEST(WidthReading, ScaleWidthNeedsAllLetters)
{
    AlphabetOptions options;
    options.branches = true;
    const FractalDefinition without = ReadDefinition(Plant({}), options, ".");
    EXPECT_EQ(without.error.message, "Invalid rules alphabet: Unknown symbol");
    EXPECT_EQ(without.error.symbol, "!");
    options.letters = true;
    const FractalDefinition with = ReadDefinition(Plant({}), options, ".");
    EXPECT_EQ(with.error.message, "");
    EXPECT_TRUE(DrawsWidths(with));
    const FractalDefinition variable = ReadDefinition(
        { "axiom = \"F!\"", "rules = {\"!\":\"!F\"}", "iterations = 2" }, options, ".");
    EXPECT_EQ(variable.error.message, "");

    const FractalDefinition plain = ReadDefinition(
        { "axiom = \"F\"", "rules = {\"F\":\"F+F\"}", "iterations = 2", "angle = 90" }, options,
        ".");
    EXPECT_FALSE(DrawsWidths(plain));
    EXPECT_EQ(plain.roles.Of('!'), SymbolRole::Placeholder);
    for (const Lines& after : { Lines { "width = 3" }, Lines { "width factor = 0.5" } }) {
        Lines lines { "axiom = \"F\"", "rules = {\"F\":\"F+F\"}", "iterations = 2", "angle = 90" };
        lines.insert(lines.end(), after.begin(), after.end());
        EXPECT_TRUE(DrawsWidths(ReadDefinition(lines, options, "."))) << after[0];
    }
}

// A sink that keeps every line with the width the walk set for it.
class WideLinesSink final : public VectorSink {
public:
    struct WideLine {
        double x1, y1, x2, y2, width;
    };

    void SetLineWidth(double pixels) override
    {
        width_ = pixels;
        ++widthsSet;
    }

    void Line(double x1, double y1, double x2, double y2, Colour) override
    {
        lines.push_back({ x1, y1, x2, y2, width_ });
    }

    std::vector<WideLine> lines;
    int widthsSet = 0;

private:
    double width_ = 1;
};

// `job` with "!" put at random into the axiom and the transformations, which scale the width.
FractalJob WithThinning(std::mt19937& random, FractalJob job)
{
    const auto thin = [&](std::string& text) {
        for (std::size_t marks = random() % 4; marks > 0; --marks)
            text.insert(random() % (text.size() + 1), 1, '!');
    };
    thin(job.axiom);
    for (TRule& rule : job.rules) {
        thin(rule.Transformation);
        rule.Text = "\"" + rule.Transformation + "\"";
    }
    job.roles.Set('!', SymbolRole::ScaleWidth);
    return job;
}

// The full walk's lines of `view`, in device pixels, each with its width: first * factor to
// the number of "!" in force, never below one pixel.
std::vector<WideLinesSink::WideLine> ReferenceLines(
    const FractalJob& job, const ExploreView& view, double first)
{
    std::vector<WideLinesSink::WideLine> lines;
    testing::WalkIdealPath(job, [&](const Vector2& from, const Vector2& to, int, int thinning) {
        lines.push_back({ static_cast<double>((from.x - view.origin.x) * view.scale),
            static_cast<double>((from.y - view.origin.y) * view.scale),
            static_cast<double>((to.x - view.origin.x) * view.scale),
            static_cast<double>((to.y - view.origin.y) * view.scale),
            testing::ReferenceLineWidth(first, job.widthFactor, thinning) });
    });
    return lines;
}

// Whether a line `width` pixels wide may set a pixel of `view`: its box, grown by half its
// width, meets the picture.
bool Reaches(const WideLinesSink::WideLine& line, const ExploreView& view)
{
    const double half = line.width / 2;
    return std::max(line.x1, line.x2) + half >= 0 && std::min(line.x1, line.x2) - half <= view.width
        && std::max(line.y1, line.y2) + half >= 0
        && std::min(line.y1, line.y2) - half <= view.height;
}

// Random definitions with branches and "!": the full walk of a whole view draws the reference's
// lines in order at their widths; zoomed views with the level of detail, where every step is
// longer than the detail so that nothing is drawn as one line, pass subtrees over by their
// summaries and still draw every line whose width reaches into the view, each at its width.
TEST(LineWidthViews, LinesHaveTheFullWalksWidths)
{
    std::mt19937 random(2525);
    int compared = 0;
    for (int round = 0; round < 300; ++round) {
        FractalJob job = testing::RandomJob(random, 3000);
        job = WithThinning(random, testing::WithBranches(random, job, 3000));
        job.widthFactor = 0.5 + static_cast<double>(random() % 5) / 10;
        const PathBox box = testing::FullPathBox(job);
        if (box.empty)
            continue;
        SCOPED_TRACE(job.axiom + " " + (job.rules.empty() ? "" : job.rules[0].Transformation));
        const ExploreView whole = WholeView(box, 400, 260);
        const double first = 12;

        WideLinesSink full;
        DrawView(full, job, { .view = whole, .detail = ViewDetail::Full, .lineWidth = first });
        const auto expected = ReferenceLines(job, whole, first);
        ASSERT_EQ(full.lines.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            ASSERT_NEAR(full.lines[i].x1, expected[i].x1, 1e-6) << "line " << i;
            ASSERT_NEAR(full.lines[i].y2, expected[i].y2, 1e-6) << "line " << i;
            ASSERT_NEAR(full.lines[i].width, expected[i].width, 1e-9 * expected[i].width)
                << "line " << i;
        }

        // Each step 16 pixels long or more.
        const Coordinate zoom = std::max<Coordinate>(4, 16 / whole.scale);
        for (const auto& [x, y] : { std::pair { 0.3L, 0.6L }, std::pair { 0.8L, 0.1L } }) {
            const ExploreView view = ZoomedView(whole, zoom, x, y);
            const double width = ZoomedLineWidth(first, view, whole);
            WideLinesSink detailed;
            DrawView(detailed, job, { .view = view, .lineWidth = width });
            std::map<std::tuple<long long, long long, long long, long long>, std::vector<double>>
                drawn;
            const auto key = [](const WideLinesSink::WideLine& line) {
                return std::tuple { std::llround(line.x1 * 1e4), std::llround(line.y1 * 1e4),
                    std::llround(line.x2 * 1e4), std::llround(line.y2 * 1e4) };
            };
            for (const auto& line : detailed.lines)
                drawn[key(line)].push_back(line.width);
            for (const auto& line : ReferenceLines(job, view, width)) {
                if (!Reaches(line, view))
                    continue;
                const auto found = drawn.find(key(line));
                ASSERT_NE(found, drawn.end()) << "a line reaching the view is missing";
                ASSERT_TRUE(std::any_of(found->second.begin(), found->second.end(),
                    [&](double w) { return std::abs(w - line.width) <= 1e-9 * line.width; }))
                    << "width " << line.width;
            }
        }
        ++compared;
    }
    EXPECT_GT(compared, 100);
}

// A line just beside the view, whose width alone reaches into it: the subtrees that hold it
// are drawn, not passed over, as their discs grow by half their widest line.
TEST(LineWidthViews, WidthAloneReachesIntoTheView)
{
    FractalJob job;
    job.axiom = "F";
    job.rules = { { "\"FF\"", "F", "FF" } };
    job.iterations = 4;
    job.heading = 90; // upwards from (0, 0) to (0, -16)
    // The line lies 10 pixels left of the view.
    const ExploreView view { 100, 100, { 2, -16 }, 5 };
    for (const double first : { 0.0, 16.0, 24.0 }) {
        WideLinesSink sink;
        DrawView(sink, job, { .view = view, .lineWidth = first });
        // Thin, and 16 pixels wide, it keeps more than a pixel away from the view; 24 wide it
        // reaches 2 pixels in.
        EXPECT_EQ(sink.lines.empty(), first < 20) << first;
    }
}

// Views of thin lines never tell the sink of a width, with "!" and a width line or without; the
// widths stop at one pixel however many "!" are in force.
TEST(LineWidthViews, ThinViewsSetNoWidthAndWidthsStopAtOnePixel)
{
    AlphabetOptions options;
    options.branches = true;
    options.letters = true;
    FractalDefinition read = ReadDefinition(Plant({ "width = 4" }), options, ".");
    read.iterations = 6;
    const FractalJob job = JobOf(read);
    PathBox box;
    ASSERT_EQ(WholePathBox(job, box), DrawOutcome::Finished);
    const ExploreView whole = WholeView(box, 500, 500);

    WideLinesSink thin;
    DrawView(thin, job, { .view = whole, .detail = ViewDetail::Full });
    EXPECT_EQ(thin.widthsSet, 0);
    FractalJob without = job;
    without.roles.Set('!', SymbolRole::Placeholder);
    WideLinesSink plain;
    DrawView(plain, without, { .view = whole, .detail = ViewDetail::Full });
    ASSERT_EQ(thin.lines.size(), plain.lines.size());

    WideLinesSink wide;
    DrawView(wide, job, { .view = whole, .detail = ViewDetail::Full, .lineWidth = 4 });
    ASSERT_EQ(wide.lines.size(), plain.lines.size());
    double least = 4;
    double most = 0;
    for (const auto& line : wide.lines) {
        least = std::min(least, line.width);
        most = std::max(most, line.width);
    }
    // The last stems have five "!" in force, and 4 * 0.7^5 is below a pixel.
    EXPECT_EQ(least, 1.0);
    EXPECT_EQ(most, 4.0);
}

} // namespace
} // namespace ramivex

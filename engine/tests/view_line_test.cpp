// The view line: read after the required lines like the heading line, and written so that it
// reads back as the same view.
#include "engine/definition_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace ramivex {
namespace {

// A Koch curve's five lines, with the lines given after.
std::vector<std::string> Koch(std::vector<std::string> after)
{
    std::vector<std::string> lines { "axiom = \"F\"", "rules = {\"F\":\"F+F--F+F\"}",
        "iterations = 3", "angle = 60" };
    lines.insert(lines.end(), after.begin(), after.end());
    return lines;
}

struct ViewCase {
    const char* name;
    std::vector<std::string> after;
    std::string message;
    std::optional<std::size_t> line = std::nullopt;
    std::optional<DefinitionView> view = std::nullopt;
    double heading = 0.0;
    std::optional<std::size_t> viewLine = std::nullopt;
};

class ViewReading : public ::testing::TestWithParam<ViewCase> { };

TEST_P(ViewReading, MessageLineAndView)
{
    const ViewCase& c = GetParam();
    const FractalDefinition read = ReadDefinition(Koch(c.after), AlphabetOptions {}, ",");
    EXPECT_EQ(read.error.message, c.message);
    EXPECT_EQ(read.error.line, c.line);
    EXPECT_EQ(read.view, c.view);
    EXPECT_EQ(read.heading, c.heading);
    EXPECT_EQ(read.viewLine, c.view ? c.viewLine : std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Lines, ViewReading,
    ::testing::Values(ViewCase { "none", {}, "" },
        ViewCase { "view", { "view = zoom 1000 center 0.25,0.75" }, "", std::nullopt,
            DefinitionView { 1000, 0.25L, 0.75L }, 0.0, 5 },
        // A point, whatever the locale's separator (here a comma), and exponents.
        ViewCase { "exponents", { "view=zoom 1e+12 center 2.5e-1,1" }, "", std::nullopt,
            DefinitionView { 1e12L, 0.25L, 1 }, 0.0, 5 },
        ViewCase { "afterHeadingWithComment",
            { "heading = 90", "view = zoom 2 center 0,0.5 # the left end" }, "", std::nullopt,
            DefinitionView { 2, 0, 0.5L }, 90.0, 6 },
        ViewCase { "beforeHeadingAndSeed",
            { "view = zoom 2 center 0.5,0.5", "heading = 90", "seed = 3" }, "", std::nullopt,
            DefinitionView { 2, 0.5L, 0.5L }, 90.0, 5 },
        ViewCase { "secondViewEndsTheLines",
            { "view = zoom 2 center 0.5,0.5", "view = zoom 3 center 0.5,0.5", "heading = 90" }, "",
            std::nullopt, DefinitionView { 2, 0.5L, 0.5L }, 0.0, 5 },
        ViewCase { "afterAnotherEntryIgnored", { "note", "view = nonsense" }, "" },
        ViewCase { "largestZoom", { "view = zoom 1e15 center 1,1" }, "", std::nullopt,
            DefinitionView { 1e15L, 1, 1 }, 0.0, 5 },
        ViewCase {
            "zoomTooLarge", { "view = zoom 1.1e15 center 1,1" }, "Invalid view definition", 5 },
        ViewCase { "zoomZero", { "view = zoom 0 center 0.5,0.5" }, "Invalid view definition", 5 },
        ViewCase {
            "zoomNegative", { "view = zoom -2 center 0.5,0.5" }, "Invalid view definition", 5 },
        ViewCase {
            "centreOutside", { "view = zoom 2 center 0.5,1.5" }, "Invalid view definition", 5 },
        ViewCase {
            "localeSeparator", { "view = zoom 2 center 0,5,0,5" }, "Invalid view definition", 5 },
        ViewCase { "noCentre", { "view = zoom 2" }, "Invalid view definition", 5 },
        ViewCase { "oneFraction", { "view = zoom 2 center 0.5" }, "Invalid view definition", 5 },
        ViewCase {
            "notANumber", { "view = zoom inf center 0.5,0.5" }, "Invalid view definition", 5 },
        ViewCase { "empty", { "view =" }, "Invalid view definition", 5 },
        ViewCase {
            "trailingText", { "view = zoom 2 center 0.5,0.5x" }, "Invalid view definition", 5 },
        // Anchored views: zooms beyond the floor of long double, centres relative to the
        // anchor's start, and a message of their own for a malformed address.
        ViewCase { "anchored", { "view = zoom 1e45 center -1.5e-46,2e-47 anchor 0.2.5.7" }, "",
            std::nullopt, DefinitionView { 1e45L, -1.5e-46L, 2e-47L, { 0, 2, 5, 7 } }, 0.0, 5 },
        ViewCase { "anchoredLargestZoom", { "view = zoom 1e4000 center 0,0 anchor 3" }, "",
            std::nullopt, DefinitionView { 1e4000L, 0, 0, { 3 } }, 0.0, 5 },
        ViewCase { "anchoredZoomTooLarge", { "view = zoom 1e4001 center 0,0 anchor 3" },
            "Invalid view definition", 5 },
        ViewCase { "anchoredCentreTooFar", { "view = zoom 2 center 2e6,0 anchor 3" },
            "Invalid view definition", 5 },
        ViewCase { "deepWithoutAnchor", { "view = zoom 1e45 center 0.5,0.5" },
            "Invalid view definition", 5 },
        ViewCase {
            "anchorEmpty", { "view = zoom 2 center 0.5,0.5 anchor" }, "Invalid view anchor", 5 },
        ViewCase { "anchorDoublePoint", { "view = zoom 2 center 0.5,0.5 anchor 0..2" },
            "Invalid view anchor", 5 },
        ViewCase { "anchorLetters", { "view = zoom 2 center 0.5,0.5 anchor 0.x" },
            "Invalid view anchor", 5 },
        ViewCase { "anchorBeforeCentre", { "view = zoom 2 anchor 0.2 center 0.5,0.5" },
            "Invalid view anchor", 5 }),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ViewLine, ReadsBackAsTheSameView)
{
    EXPECT_EQ(ViewLineText({ 2, 0.5L, 0.25L }), "view = zoom 2 center 0.5,0.25");
    EXPECT_EQ(ViewLineText({ 1e12L, 0, 1 }), "view = zoom 1e+12 center 0,1");
    EXPECT_EQ(ViewLineText({ 1e45L, -0.25L, 1e-46L, { 0, 2, 5 } }),
        "view = zoom 1e+45 center -0.25,1e-46 anchor 0.2.5");
    std::mt19937_64 random(5);
    std::uniform_real_distribution<long double> fraction(0, 1);
    std::uniform_real_distribution<long double> exponent(-2, 15);
    for (int round = 0; round < 1000; ++round) {
        const DefinitionView view { std::pow(10.0L, exponent(random)), fraction(random),
            fraction(random) };
        const FractalDefinition read = ReadDefinition(Koch({ ViewLineText(view) }), {}, ".");
        ASSERT_EQ(read.view, view) << ViewLineText(view);
        const DefinitionView anchored { std::pow(10.0L, 3 * exponent(random)),
            fraction(random) - 0.5L, std::pow(10.0L, -3 * exponent(random) - 1),
            { static_cast<std::uint32_t>(round), 7, 4294967295u } };
        const FractalDefinition deep = ReadDefinition(Koch({ ViewLineText(anchored) }), {}, ".");
        ASSERT_EQ(deep.view, anchored) << ViewLineText(anchored);
    }
}

} // namespace
} // namespace ramivex

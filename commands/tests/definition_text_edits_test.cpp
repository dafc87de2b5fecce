// The window's own edits of the definition text, read back by the definition reader: the
// edits exist so that the reader sees the boxes' values, and the rest of the text as written.

#include "commands/definition_text_edits.h"
#include "engine/definition_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ramivex {
namespace {

using Lines = std::vector<std::string>;

FractalDefinition Read(const Lines& lines, bool colourCodes = true)
{
    AlphabetOptions options;
    options.colourCodes = colourCodes;
    return ReadDefinition(lines, options, ".");
}

// Applies `rewrite` to every line it takes, as the window does after an edit of a box.
template <typename Rewrite> Lines Rewritten(Lines lines, Rewrite rewrite)
{
    for (std::string& line : lines)
        if (std::optional<std::string> edited = rewrite(line))
            line = std::move(*edited);
    return lines;
}

struct EditCase {
    const char* name;
    Lines definition;
};

class BoxEdit : public testing::TestWithParam<EditCase> { };

// Each box's value reaches the reader through its own line; the other lines stay as written.
TEST_P(BoxEdit, IsReadBackAndLeavesTheRest)
{
    const Lines& lines = GetParam().definition;
    const FractalDefinition before = Read(lines);
    ASSERT_FALSE(before.error.IsError()) << before.error.message;

    const std::string iterations = std::to_string(*SteppedIterations(before.iterations, 1));
    const std::vector<std::function<std::optional<std::string>(std::string_view)>> rewrites {
        [](std::string_view line) { return RewriteOriginX(line, "321"); },
        [](std::string_view line) { return RewriteOriginY(line, "123"); },
        [](std::string_view line) { return RewriteDisplacement(line, "9"); },
        [&iterations](std::string_view line) { return RewriteIterations(line, iterations); },
    };
    Lines edited = lines;
    for (const auto& rewrite : rewrites)
        edited = Rewritten(edited, rewrite);
    const FractalDefinition after = Read(edited);
    ASSERT_FALSE(after.error.IsError()) << after.error.message;
    EXPECT_EQ(after.originX, "321");
    EXPECT_EQ(after.originY, "123");
    EXPECT_EQ(after.displacement, "9");
    EXPECT_EQ(after.iterations, before.iterations + 1);
    EXPECT_EQ(after.axiom, before.axiom);
    EXPECT_EQ(after.rules, before.rules);
    EXPECT_EQ(after.angle, before.angle);
    ASSERT_EQ(edited.size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const bool boxLine = lines[i].find("origin") != std::string::npos
            || lines[i].find("displacement") != std::string::npos
            || lines[i].find("iterations") != std::string::npos;
        EXPECT_TRUE(boxLine || edited[i] == lines[i]) << edited[i];
    }
}

INSTANTIATE_TEST_SUITE_P(Table, BoxEdit,
    testing::Values(EditCase { "compact",
                        { "origin=(1,2)", "displacement=3", "axiom=\"F\"", "rules={\"F\":\"F+F\"}",
                            "iterations=4", "angle=90" } },
        EditCase { "spaced_with_comments",
            { "# a hook", "origin = ( 1 , 2 ) # start", "", "displacement = 3 # step",
                "axiom = \"F\"", "rules = {\"F\":\"F+F\"}", "iterations = 4  # deep",
                "angle = 90" } },
        EditCase { "at_zero_iterations",
            { "origin = (0,0)", "displacement = 2", "axiom = \"F\"", "rules = {\"F\":\"F\"}",
                "iterations = 0" } },
        EditCase { "rules_over_several_lines",
            { "origin = (1,2)", "displacement = 3", "axiom = \"X\"", "rules = {\"X\":\"F+X\",",
                "\"F\":\"FF\"}", "iterations = 4", "angle = 45" } }),
    [](const auto& row) { return std::string(row.param.name); });

// A definition without origin and displacement lines gets them in front of its first entry,
// in the form the reader reads.
TEST(DefinitionTextEdits, InsertedLinesAreRead)
{
    Lines lines = { "# no start", "", "axiom = \"F\"", "rules = {\"F\":\"F+F\"}", "iterations = 2",
        "angle = 90" };
    const auto first = static_cast<std::ptrdiff_t>(FirstEntryLine(lines));
    EXPECT_EQ(first, 2);
    lines.insert(lines.begin() + first, { OriginLine("7", "8"), DisplacementLine("5") });
    const FractalDefinition definition = Read(lines);
    ASSERT_FALSE(definition.error.IsError()) << definition.error.message;
    EXPECT_EQ(definition.originX, "7");
    EXPECT_EQ(definition.originY, "8");
    EXPECT_EQ(definition.displacement, "5");
}

// Opened without colour codes, a definition with them reads as the same drawing in one colour:
// the digits go from the axiom and the rules only.
TEST(DefinitionTextEdits, RemovedColourCodesLeaveADefinitionWithoutThem)
{
    Lines lines = { "origin = (10,20) # 10 20", "displacement = 4", "axiom = \"1F2\" # 3 colours",
        "rules = {\"F\":\"F4-F\",", "\"X\":\"5X\"} # 6", "iterations = 12", "angle = 60" };
    EXPECT_TRUE(Read(lines, false).error.IsError());
    RemoveColorCodes(lines);
    const FractalDefinition definition = Read(lines, false);
    ASSERT_FALSE(definition.error.IsError()) << definition.error.message;
    EXPECT_EQ(definition.axiom, "F");
    EXPECT_EQ(definition.rules[0].Transformation, "F-F");
    EXPECT_EQ(definition.rules[1].Transformation, "X");
    EXPECT_EQ(definition.originX, "10");
    EXPECT_EQ(definition.iterations, 12);
    EXPECT_EQ(lines[0], "origin = (10,20) # 10 20");
}

// The view line goes in place of the one read, or after the last line read: before a line
// that ends the trailing lines, which would hide it.
struct ViewLineCase {
    const char* name;
    Lines lines;
    Lines expected;
};

class ViewLineEdit : public ::testing::TestWithParam<ViewLineCase> { };

TEST_P(ViewLineEdit, ReadsBackAsTheView)
{
    const ViewLineCase& c = GetParam();
    const DefinitionView view { 8, 0.25L, 0.5L };
    const Lines edited = WithViewLine(c.lines, Read(c.lines), view);
    EXPECT_EQ(edited, c.expected);
    if (!Read(c.lines).error.IsError()) {
        EXPECT_EQ(Read(edited).view, view);
    }
}

const std::string kView = "view = zoom 8 center 0.25,0.5";

INSTANTIATE_TEST_SUITE_P(Lines, ViewLineEdit,
    ::testing::Values(
        ViewLineCase { "appended",
            { "axiom = \"F\"", "rules = {\"F\":\"F+F\"}", "iterations = 2", "angle = 90" },
            { "axiom = \"F\"", "rules = {\"F\":\"F+F\"}", "iterations = 2", "angle = 90", kView } },
        ViewLineCase { "beforeANote",
            { "axiom = \"F\"", "rules = {\"F\":\"F+F\"}", "iterations = 2", "angle = 90", "",
                "# views", "heading = 90", "my note", "seed = 3" },
            { "axiom = \"F\"", "rules = {\"F\":\"F+F\"}", "iterations = 2", "angle = 90", "",
                "# views", "heading = 90", kView, "my note", "seed = 3" } },
        ViewLineCase { "replaced",
            { "axiom = \"F\"", "rules = {\"F\":\"F+F\"}", "iterations = 2", "angle = 90",
                "view = zoom 2 center 0,0 # old", "heading = 90" },
            { "axiom = \"F\"", "rules = {\"F\":\"F+F\"}", "iterations = 2", "angle = 90", kView,
                "heading = 90" } },
        // The width lines are trailing lines: the view goes after them and they stay.
        ViewLineCase { "afterTheWidthLines",
            { "axiom = \"F\"", "rules = {\"F\":\"F+F\"}", "iterations = 2", "angle = 90",
                "width factor = 0.5", "width = 6", "my note" },
            { "axiom = \"F\"", "rules = {\"F\":\"F+F\"}", "iterations = 2", "angle = 90",
                "width factor = 0.5", "width = 6", kView, "my note" } },
        ViewLineCase { "faultLeavesTheLines", { "axiom = \"F\"", "iterations = 2" },
            { "axiom = \"F\"", "iterations = 2" } }),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace ramivex

/*
 * Pins the line number that ReadDefinition reports with a fault, and the iterationsLine it hands
 * back. Each LineCase sends a list of text lines through the parameterised test, which compares
 * message and line. Numbers count from 1 and include the lines the reader passes over. A separate
 * test follows iterationsLine through a valid text, a later fault and a fault at or before that
 * line.
 */
#include "engine/definition_reader.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace ramivex {
namespace {

using Lines = std::vector<std::string>;

// Every row puts lines that leave no entry (empty, comments from the first column) before the
// fault where it can, so the line counts text lines, not cleaned entries.
struct LineCase {
    // Becomes the end of the test's name, so it must be unique in the table and hold only letters,
    // digits or underscores.
    const char* name;
    Lines lines;
    const char* message;
    // Empty when nothing is wrong or when the text ends before the wanted line, so that there is
    // no line to point at.
    std::optional<std::size_t> line;
    bool colourCodes = true;
};

class ReadDefinitionLine : public testing::TestWithParam<LineCase> { };

TEST_P(ReadDefinitionLine, NamesTheLineOfTheFault)
{
    const auto& c = GetParam();
    // The error is taken into an object of its own, as the returned definition is gone after this
    // statement. The fixed point as separator keeps the rows independent of the numeric locale.
    const DefinitionError error = ReadDefinition(c.lines, false, false, c.colourCodes, ".").error;
    EXPECT_EQ(error.message, c.message);
    EXPECT_EQ(error.line, c.line);
}

const std::optional<std::size_t> none;

INSTANTIATE_TEST_SUITE_P(EveryMessage, ReadDefinitionLine,
    testing::Values(
        LineCase { "valid",
            { "", "axiom=\"F\"", "rules={\"F\":\"F+F\"}", "iterations=2", "angle=90" }, "", none },
        LineCase { "noDefinition", { "", "# only a comment", "" },
            "Missing fractal definition (L-System)", none },
        LineCase { "origin", { "# header", "", "origin=(5,)", "axiom=\"F\"" },
            "Invalid origin definition", 3 },
        LineCase { "displacement", { "origin=(1,2)", "", "displacement=-3", "axiom=\"F\"" },
            "Invalid displacement definition", 3 },
        LineCase { "axiom", { "#", "axiom=F" }, "Missing or invalid axiom definition", 2 },
        LineCase { "axiomAfterOpenOrigin", { "", "origin=(1,2", "axiom=\"F\"" },
            "Missing or invalid axiom definition", 2 },
        LineCase { "axiomLineOfSpaces", { "", "   ", "axiom=\"F\"" },
            "Missing or invalid axiom definition", 2 },
        LineCase { "axiomMissingAtTheEnd", { "origin=(1,2)", "displacement=5", "" },
            "Missing or invalid axiom definition", none },
        LineCase { "axiomUnknownSymbol", { "", "axiom = \"FQ\"  # Q is no symbol" },
            "Invalid axiom alphabet: Unknown symbol", 2 },
        LineCase { "axiomColourCodes", { "", "", "axiom=\"F1\"" },
            "Invalid axiom alphabet: Color codes not enabled", 3, false },
        LineCase { "rules", { "axiom=\"F\"", "", "rules=(\"F\":\"F\")", "iterations=1" },
            "Missing or invalid rules definition", 3 },
        LineCase { "rulesMissingAtTheEnd", { "axiom=\"F\"", "# nothing follows" },
            "Missing or invalid rules definition", none },
        LineCase { "rulesFormat",
            { "axiom=\"F\"", "rules={\"F\":\"F\",", "# first column", "F:\"F\"}", "iterations=1" },
            "Invalid rules format", 4 },
        LineCase { "rulesFormatIndentedComment",
            { "axiom=\"F\"", "rules={\"F\":\"F\",", "  # indented", "\"G\":\"G\"}",
                "iterations=1" },
            "Invalid rules format", 3 },
        LineCase { "rulesVariable",
            { "axiom=\"F\"", "rules={\"F\":\"F\",", "\"Q\":\"F\"}", "iterations=1" },
            "Invalid rules alphabet: Invalid variable", 3 },
        LineCase { "rulesTransformation", { "", "axiom=\"F\"", "rules={\"F\":F}", "iterations=1" },
            "Invalid rules transformation string", 3 },
        LineCase { "rulesUnknownSymbol",
            { "axiom=\"F\"", "", "rules={\"F\":\"F\",", "\"G\":\"GQ\"}", "iterations=1" },
            "Invalid rules alphabet: Unknown symbol", 4 },
        LineCase { "rulesColourCodes",
            { "axiom=\"F\"", "rules={\"F\":\"F\",", "", "\"G\":\"G2\"}", "iterations=1" },
            "Invalid rules alphabet: Color codes not enabled", 4, false },
        LineCase { "rulesClosedOnTheLastLine", { "axiom=\"F\"", "", "rules={\"F\":\"F\"}", "" },
            "Invalid rule definition syntax", 3 },
        LineCase { "rulesNeverClosed",
            { "axiom=\"F\"", "rules={\"F\":\"F\",", "\"G\":\"G\",", "# end" },
            "Invalid rule definition syntax", 3 },
        LineCase { "iterations",
            { "axiom=\"F\"", "rules={\"F\":\"F\"}", "# how deep", "iterations=x" },
            "Missing or invalid iterations definition", 4 },
        LineCase { "iterationsTooLarge",
            { "axiom=\"F\"", "rules={\"F\":\"F\"}", "iterations=2147483648" },
            "Missing or invalid iterations definition", 3 },
        LineCase { "angle",
            { "axiom=\"F+F\"", "rules={\"F\":\"F\"}", "iterations=1", "", "angle=9,0" },
            "Missing or invalid angle", 5 },
        LineCase { "angleMissingAtTheEnd",
            { "axiom=\"F\"", "rules={\"F\":\"F-F\"}", "iterations=1", "# no angle" },
            "Missing or invalid angle", none }),
    [](const auto& row) { return std::string(row.param.name); });

// The iterations line is known once it has been read, also when a later line fails.
TEST(ReadDefinitionLine, NamesTheIterationsLineOnceRead)
{
    // The iterations entry is the fifth text line, after a comment and an empty line that both
    // count. The turn in F+F makes an angle necessary.
    const Lines head { "# Koch", "axiom=\"F\"", "rules={\"F\":\"F+F\"}", "",
        "iterations = 3 # deep" };
    Lines valid = head;
    valid.emplace_back("angle=60");
    EXPECT_EQ(ReadDefinition(valid, false, false, true, ".").iterationsLine, 5u);
    // Without the angle line this text is faulty, but iterations was read before that, so its
    // number stays.
    EXPECT_EQ(ReadDefinition(head, false, false, true, ".").iterationsLine, 5u);
    Lines invalid = head;
    invalid.back() = "iterations = x";
    EXPECT_EQ(ReadDefinition(invalid, false, false, true, ".").iterationsLine, none);
    // The axiom fault ends the reading before an iterations line is reached.
    EXPECT_EQ(ReadDefinition({ "axiom=F" }, false, false, true, ".").iterationsLine, none);
}

} // namespace
} // namespace ramivex

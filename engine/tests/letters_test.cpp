// Enable all letters: the alphabet of the upper-case letters and "|", the steps and moves
// lines, and the column and symbol the reader names for an unknown symbol.

#include "engine/alphabet.h"
#include "engine/definition_reader.h"
#include "engine/explore_view.h"
#include "engine/fit.h"
#include "engine/internal/drawing_walk.h"
#include "engine/rewriting.h"
#include "engine/testing/literal_rewriting.h"
#include "engine/testing/recording_surface.h"
#include "raster/bitmap.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace ramivex {
namespace {

using Lines = std::vector<std::string>;

TEST(Letters, AlphabetAddsEveryUpperCaseLetterAndTurnAround)
{
    for (int code = 0; code < 256; ++code) {
        const char symbol = static_cast<char>(code);
        const bool letter = (symbol >= 'A' && symbol <= 'Z') || symbol == '|' || symbol == '!';
        EXPECT_EQ(IsAlphabetSymbol(symbol, false, true), IsAlphabetSymbol(symbol) || letter)
            << "code " << code;
        EXPECT_EQ(IsLetterSymbol(symbol), letter && !IsAlphabetSymbol(symbol)) << "code " << code;
    }
}

struct RuleCase {
    const char* name;
    const char* text;
    bool letters;
    const char* message;
};

class LettersRule : public ::testing::TestWithParam<RuleCase> { };

TEST_P(LettersRule, ChecksVariableAndTransformation)
{
    const auto& c = GetParam();
    TRule rule { c.text, {}, {} };
    EXPECT_EQ(CheckRule(rule, true, false, c.letters), c.message);
}

INSTANTIATE_TEST_SUITE_P(Alphabet, LettersRule,
    ::testing::Values(RuleCase { "letterVariable", "\"A\":\"B-A-B\"", true, "" },
        RuleCase { "turnAroundVariable", "\"|\":\"|\"", true, "" },
        RuleCase {
            "letterVariableOff", "\"A\":\"F\"", false, "Invalid rules alphabet: Invalid variable" },
        RuleCase { "letterOff", "\"F\":\"FAF\"", false, "Invalid rules alphabet: Unknown symbol" },
        RuleCase {
            "turnAroundOff", "\"F\":\"F|F\"", false, "Invalid rules alphabet: Unknown symbol" },
        RuleCase { "lowerCaseStaysUnknown", "\"F\":\"Fa\"", true,
            "Invalid rules alphabet: Unknown symbol" },
        RuleCase {
            "lowerCaseVariable", "\"b\":\"F\"", true, "Invalid rules alphabet: Invalid variable" },
        RuleCase {
            "digitIsNoVariable", "\"1\":\"F\"", true, "Invalid rules alphabet: Invalid variable" }),
    [](const auto& row) { return std::string(row.param.name); });

// A Sierpinski arrowhead written with A and B, then the lines given.
Lines Arrowhead(std::initializer_list<const char*> after = {})
{
    Lines lines { "axiom = \"A\"", "rules = {\"A\":\"B-A-B\",", "\"B\":\"A+B+A\"}",
        "iterations = 6", "angle = 60" };
    lines.insert(lines.end(), after.begin(), after.end());
    return lines;
}

struct TrailingCase {
    const char* name;
    Lines lines;
    bool letters;
    const char* message;
    std::optional<std::size_t> line;
    const char* steps = "";
    const char* moves = "";
    double heading = 0.0;
};

class LettersTrailing : public ::testing::TestWithParam<TrailingCase> { };

TEST_P(LettersTrailing, ReadsStepsMovesAndHeading)
{
    const auto& c = GetParam();
    AlphabetOptions options;
    options.letters = c.letters;
    const FractalDefinition read = ReadDefinition(c.lines, options, ".");
    EXPECT_EQ(read.error.message, c.message);
    EXPECT_EQ(read.error.line, c.line);
    EXPECT_EQ(read.steps, c.steps);
    EXPECT_EQ(read.moves, c.moves);
    EXPECT_EQ(read.heading, c.heading);
}

INSTANTIATE_TEST_SUITE_P(Definition, LettersTrailing,
    ::testing::Values(TrailingCase { "plain", Arrowhead(), true, "", std::nullopt },
        TrailingCase {
            "withoutTheSwitch", Arrowhead(), false, "Invalid axiom alphabet: Unknown symbol", 1 },
        TrailingCase { "steps", Arrowhead({ "steps = \"AB\"" }), true, "", std::nullopt, "AB" },
        TrailingCase { "anyOrder",
            Arrowhead({ "moves = \"C\" # gaps", "heading = 90", "steps = \"AB\"" }), true, "",
            std::nullopt, "AB", "C", 90.0 },
        TrailingCase {
            "emptySteps", Arrowhead({ "steps = \"\"" }), true, "", std::nullopt, "", "", 0.0 },
        TrailingCase { "secondStepsEndsTheTrailingLines",
            Arrowhead({ "steps = \"A\"", "steps = \"B\"", "heading = 90" }), true, "", std::nullopt,
            "A" },
        TrailingCase { "otherLineEndsTheTrailingLines",
            Arrowhead({ "heading = 90", "colour = red", "steps = \"AB\"" }), true, "", std::nullopt,
            "", "", 90.0 },
        // Without the switch the keys are no trailing keys: what follows them is ignored, as
        // it always was.
        TrailingCase { "withoutTheSwitchStepsEndsTheTrailingLines",
            { "axiom = \"F\"", "rules = {\"F\":\"F+F\"}", "iterations = 1", "angle = 90",
                "steps = \"AB\"", "heading = 90" },
            false, "", std::nullopt },
        TrailingCase {
            "stepsUnquoted", Arrowhead({ "steps = AB" }), true, "Invalid steps definition", 6 },
        TrailingCase {
            "stepsNotClosed", Arrowhead({ "steps = \"AB" }), true, "Invalid steps definition", 6 },
        TrailingCase { "stepsLowerCase", Arrowhead({ "steps = \"ab\"" }), true,
            "Invalid steps definition", 6 },
        TrailingCase {
            "stepsHoldF", Arrowhead({ "steps = \"AF\"" }), true, "Invalid steps definition", 6 },
        TrailingCase {
            "movesHoldG", Arrowhead({ "moves = \"G\"" }), true, "Invalid moves definition", 6 },
        TrailingCase {
            "movesNoTurn", Arrowhead({ "moves = \"|\"" }), true, "Invalid moves definition", 6 },
        TrailingCase { "letterInBoth", Arrowhead({ "steps = \"AB\"", "moves = \"CB\"" }), true,
            "Invalid moves definition", 7, "AB" },
        TrailingCase { "letterInBothMovesFirst", Arrowhead({ "moves = \"A\"", "steps = \"AB\"" }),
            true, "Invalid steps definition", 7, "", "A" }),
    [](const auto& row) { return std::string(row.param.name); });

struct ColumnCase {
    const char* name;
    Lines lines;
    bool letters;
    const char* message;
    std::size_t line;
    std::size_t column;
    const char* symbol;
    bool secondRule = false;
};

class LettersColumn : public ::testing::TestWithParam<ColumnCase> { };

TEST_P(LettersColumn, NamesTheSymbolAndWhereItStands)
{
    const auto& c = GetParam();
    AlphabetOptions options;
    options.letters = c.letters;
    options.fMove = true;
    const DefinitionError error = ReadDefinition(c.lines, options, ".").error;
    EXPECT_EQ(error.message, c.message);
    EXPECT_EQ(error.line, c.line);
    EXPECT_EQ(error.column, c.column);
    EXPECT_EQ(error.symbol, c.symbol);
    EXPECT_EQ(error.secondRule, c.secondRule);
}

const char* const kUnknownInAxiom = "Invalid axiom alphabet: Unknown symbol";
const char* const kUnknownInRules = "Invalid rules alphabet: Unknown symbol";

INSTANTIATE_TEST_SUITE_P(Definition, LettersColumn,
    ::testing::Values(ColumnCase { "axiom", Arrowhead(), false, kUnknownInAxiom, 1, 10, "A" },
        ColumnCase { "axiomSpacesCount",
            { "  axiom  =  \" F A\"", "rules = {\"F\":\"F\"}", "iterations = 1" }, false,
            kUnknownInAxiom, 1, 17, "A" },
        ColumnCase { "afterACommentLine",
            { "# first", "", "axiom = \"FFb\"", "rules = {\"F\":\"F\"}", "iterations = 1" }, true,
            kUnknownInAxiom, 3, 12, "b" },
        // Characters, not bytes: "é" takes two bytes and is one column.
        ColumnCase { "utf8CountsAsOne",
            { "axiom = \"\xC3\xA9\xC3\xA9\"", "rules = {\"F\":\"F\"}", "iterations = 1" }, true,
            kUnknownInAxiom, 1, 10, "\xC3\xA9" },
        ColumnCase { "loneByte", { "axiom = \"F\xA9\"", "rules = {\"F\":\"F\"}", "iterations = 1" },
            true, kUnknownInAxiom, 1, 11, "\xA9" },
        ColumnCase { "firstRule", { "axiom = \"F\"", "rules = {\"A\":\"F\"}", "iterations = 1" },
            false, "Invalid rules alphabet: Invalid variable", 2, 11, "A" },
        ColumnCase { "firstRuleTransformation",
            { "axiom = \"F\"", "rules = {\"F\" : \"F|F\",", "\"G\":\"G\"}", "iterations = 1" },
            false, kUnknownInRules, 2, 18, "|" },
        ColumnCase { "laterRule",
            { "axiom = \"F\"", "rules = {\"F\":\"F\",", "   \"G\":\"G f x\"}", "iterations = 1" },
            true, kUnknownInRules, 3, 13, "x" },
        ColumnCase { "twoRulesOnALine",
            { "axiom = \"F\"", "rules = {\"F\":\"F+F\", \"G\":\"GG\"}", "iterations = 1" }, true,
            kUnknownInRules, 2, 18, "\"", true },
        ColumnCase { "aQuoteThatBeginsNoRule",
            { "axiom = \"F\"", "rules = {\"F\":\"F\"F\"}", "iterations = 1" }, true,
            kUnknownInRules, 2, 16, "\"" }),
    [](const auto& row) { return std::string(row.param.name); });

// A random definition over letters, "|", turns and branches, with steps and moves lines that
// share out some of the letters, and half of the time a seed; the angle is 90 degrees, so that
// "|" turns as "--" does.
Lines RandomLettersDefinition(std::mt19937& random)
{
    const std::string symbols = "ABCFGX+-|!";
    const auto text = [&](std::size_t length) {
        std::string result;
        std::size_t open = 0;
        for (std::size_t i = 0; i < length; ++i) {
            const auto roll = random() % 10;
            if (roll == 0) {
                result += '[';
                ++open;
            } else if (roll == 1 && open > 0) {
                result += ']';
                --open;
            } else {
                result += symbols[random() % symbols.size()];
            }
        }
        return result.append(open, ']');
    };
    Lines lines { "axiom = \"" + text(1 + random() % 4) + "\"" };
    const std::string variables = "ABCFX|";
    const int count = 1 + static_cast<int>(random() % 3);
    for (int i = 0; i < count; ++i) {
        const std::string rule = "\"" + std::string(1, variables[random() % variables.size()])
            + "\":\"" + text(random() % 8) + "\"" + (i + 1 == count ? "}" : ",");
        lines.push_back((i == 0 ? "rules = {" : "") + rule);
    }
    lines.push_back("iterations = " + std::to_string(random() % 6));
    lines.push_back("angle = 90");
    // A, B and C each step, move or stay placeholders.
    std::string steps;
    std::string moves;
    for (const char letter : std::string("ABC")) {
        const auto roll = random() % 3;
        if (roll == 0)
            steps += letter;
        else if (roll == 1)
            moves += letter;
    }
    lines.push_back("steps = \"" + steps + "\"");
    lines.push_back("moves = \"" + moves + "\"");
    // With a seed the rules of one variable are alternatives, whose byte codes take the
    // variable's role.
    if (random() % 2 == 0)
        lines.push_back("seed = " + std::to_string(random() % 1000));
    return lines;
}

// The job that draws as `job` with its final generation for an axiom and the default roles:
// the letters turned into F and G as their roles say, and "|" into "--" at 90 degrees, the
// angle of every random definition.
FractalJob Flattened(const FractalJob& job)
{
    FractalJob flat = job;
    flat.iterations = 0;
    flat.rules = {};
    flat.roles = SymbolRoles::Default();
    // Without "+" or "-" the definition needs no angle and has 0; "|" turns all the same.
    flat.angle = 90.0;
    flat.axiom.clear();
    ExpandGeneration(job.axiom, job.rules, job.iterations, [&](std::string_view chunk) {
        for (const char symbol : chunk) {
            switch (job.roles.Of(symbol)) {
            case SymbolRole::Step:
                flat.axiom += 'F';
                break;
            case SymbolRole::Move:
                flat.axiom += 'G';
                break;
            case SymbolRole::TurnAround:
                flat.axiom += "--";
                break;
            case SymbolRole::Placeholder:
            case SymbolRole::ScaleWidth: // no width in the designed picture
                flat.axiom += 'X';
                break;
            case SymbolRole::TurnLeft:
            case SymbolRole::TurnRight:
            case SymbolRole::SetColour:
            case SymbolRole::Push:
            case SymbolRole::Pop:
                flat.axiom += symbol;
                break;
            }
        }
        return true;
    });
    return flat;
}

class LinesSink final : public VectorSink {
public:
    void Line(double x1, double y1, double x2, double y2, Colour colour) override
    {
        lines.push_back({ x1, y1, x2, y2 });
        colours.push_back(colour);
    }

    std::vector<std::array<double, 4>> lines;
    std::vector<Colour> colours;
};

void ExpectSameViewLines(const LinesSink& lines, const LinesSink& expected)
{
    ASSERT_EQ(lines.lines.size(), expected.lines.size());
    EXPECT_EQ(lines.colours, expected.colours);
    for (std::size_t i = 0; i < lines.lines.size(); ++i)
        for (std::size_t k = 0; k < 4; ++k)
            ASSERT_NEAR(lines.lines[i][k], expected.lines[i][k], 1e-6) << "line " << i;
}

// Every walk reads the letters' roles from the job: the designed drawing against the literal
// walk (also passing over what lies outside), the fit, the whole-view box and the views
// against the job whose text holds only the default alphabet.
TEST(LettersDrawing, RandomDefinitionsDrawAsTheirLettersSay)
{
    std::mt19937 random(2501);
    int drawn = 0;
    AlphabetOptions options;
    options.letters = true;
    options.branches = true;
    for (int round = 0; round < 300; ++round) {
        const Lines lines = RandomLettersDefinition(random);
        const FractalDefinition read = ReadDefinition(lines, options, ".");
        ASSERT_FALSE(read.error.IsError()) << read.error.message << "\n" << lines[0];
        if (GenerationLength(read.axiom, read.rules, read.iterations) > 20000)
            continue;
        const FractalJob job = JobOf(read, 20 + static_cast<std::int32_t>(random() % 30),
            10 + static_cast<std::int32_t>(random() % 30), 2, { kBlack, kWhite });
        const FractalJob flat = Flattened(job);
        SCOPED_TRACE(lines[0] + " " + lines[1] + " -> " + flat.axiom.substr(0, 60));

        Bitmap literal(64, 48);
        testing::LiteralStackDrawFractal(literal, job);
        Bitmap walked(64, 48);
        DrawFractal(walked, job, {});
        ASSERT_TRUE(walked == literal);
        FractalJob shifted = job;
        shifted.x0 -= 50;
        Bitmap passing(64, 48);
        Bitmap plain(64, 48);
        DrawFractal(passing, shifted, {}, WalkMode::PassOutsideAtAnySize);
        DrawFractal(plain, shifted, {}, WalkMode::Plain);
        ASSERT_TRUE(passing == plain);

        const Fit fit = FitToArea(job);
        const Fit flatFit = FitToArea(flat);
        ASSERT_EQ(std::tie(fit.outcome, fit.x0, fit.y0, fit.displacement),
            std::tie(flatFit.outcome, flatFit.x0, flatFit.y0, flatFit.displacement));

        PathBox box;
        PathBox flatBox;
        WholePathBox(job, box);
        WholePathBox(flat, flatBox);
        ASSERT_EQ(box.empty, flatBox.empty);
        if (box.empty)
            continue;
        ASSERT_NEAR(static_cast<double>(box.low.x), static_cast<double>(flatBox.low.x), 1e-9);
        ASSERT_NEAR(static_cast<double>(box.high.y), static_cast<double>(flatBox.high.y), 1e-9);
        const ExploreView whole = WholeView(flatBox, 400, 260);
        for (const ExploreView& view : { whole, ZoomedView(whole, 5, 0.3, 0.6) }) {
            LinesSink sink;
            LinesSink flatSink;
            DrawView(sink, job, { .view = view, .detail = ViewDetail::Full });
            DrawView(flatSink, flat, { .view = view, .detail = ViewDetail::Full });
            ExpectSameViewLines(sink, flatSink);
            if (HasFailure())
                return;
        }
        ++drawn;
    }
    EXPECT_GT(drawn, 100);
}

// A subtree that only turns, "|" among its turns, forty generations deep: every walk passes it
// with the turn it makes, 270 degrees (X -> |X+X turns by 90 + 2 t mod 360 from t = 0: 90,
// then 270 for good), and draws as "F---F" does.
TEST(LettersDrawing, DeepTurnsAroundArePassedWithTheirTurn)
{
    AlphabetOptions options;
    options.letters = true;
    const FractalDefinition read = ReadDefinition(
        { "axiom = \"FXF\"", "rules = {\"X\":\"|X+X\"}", "iterations = 40", "angle = 90" }, options,
        ".");
    ASSERT_FALSE(read.error.IsError()) << read.error.message;
    const FractalJob job = JobOf(read, 500, 300, 40, { kBlack, kWhite });
    FractalJob turned = job;
    turned.iterations = 0;
    turned.axiom = "F---F";
    turned.roles = SymbolRoles::Default();

    testing::RecordingSurface walked;
    testing::RecordingSurface expected;
    DrawFractal(walked, job, {});
    DrawFractal(expected, turned, {});
    // The lines; the pass over the turns moves the pen to where it ends.
    const auto lines = [](const testing::RecordingSurface& surface) {
        std::vector<testing::RecordingSurface::Stroke> drawn;
        for (const auto& stroke : surface.strokes)
            if (stroke.drawn)
                drawn.push_back(stroke);
        return drawn;
    };
    EXPECT_EQ(lines(walked), lines(expected));
    EXPECT_EQ(lines(walked).size(), 2u);

    const Fit fit = FitToArea(job);
    const Fit turnedFit = FitToArea(turned);
    EXPECT_EQ(std::tie(fit.outcome, fit.x0, fit.y0, fit.displacement),
        std::tie(turnedFit.outcome, turnedFit.x0, turnedFit.y0, turnedFit.displacement));

    PathBox box;
    PathBox turnedBox;
    ASSERT_EQ(WholePathBox(job, box), DrawOutcome::Finished);
    ASSERT_EQ(WholePathBox(turned, turnedBox), DrawOutcome::Finished);
    EXPECT_NEAR(static_cast<double>(box.low.y), static_cast<double>(turnedBox.low.y), 1e-9);
    EXPECT_NEAR(static_cast<double>(box.high.x), static_cast<double>(turnedBox.high.x), 1e-9);
    const ExploreView whole = WholeView(turnedBox, 400, 260);
    // The level of detail only: the full walk, for comparisons, walks the 2^40 turns.
    LinesSink sink;
    LinesSink turnedSink;
    EXPECT_EQ(DrawView(sink, job, { .view = whole }), DrawOutcome::Finished);
    DrawView(turnedSink, turned, { .view = whole });
    ExpectSameViewLines(sink, turnedSink);
    EXPECT_EQ(sink.lines.size(), 2u);
}

} // namespace
} // namespace ramivex

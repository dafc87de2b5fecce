#include "engine/internal/drawing_walk.h"
#include "engine/internal/generation_map.h"
#include "engine/rewriting.h"
#include "engine/testing/literal_rewriting.h"
#include "engine/testing/recording_surface.h"
#include "engine/turtle.h"
#include "raster/bitmap.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace ramivex {
namespace {

constexpr const char* kBudgetMessage
    = "Too many iterations: drawing this fractal would need more than 256 MB of memory";

TRules Rules(std::initializer_list<std::pair<const char*, const char*>> rules)
{
    TRules result;
    for (const auto& [variable, transformation] : rules)
        result.push_back({ std::string("\"") + transformation + "\"", variable, transformation });
    return result;
}

std::string Expanded(const std::string& axiom, const TRules& rules, std::int32_t iterations)
{
    std::string text;
    const bool complete = ExpandGeneration(axiom, rules, iterations, [&](std::string_view chunk) {
        EXPECT_FALSE(chunk.empty());
        EXPECT_LE(chunk.size(), 65536u);
        text += chunk;
        return true;
    });
    EXPECT_TRUE(complete);
    return text;
}

std::array<std::uint64_t, 256> CountsOf(const std::string& text)
{
    std::array<std::uint64_t, 256> counts {};
    for (const char symbol : text)
        ++counts[static_cast<unsigned char>(symbol)];
    return counts;
}

// Generation by generation: the streamed string, its length and its symbol counts equal the
// literal algorithm's; and the picture of the last generation equals the picture of drawing
// every generation in turn.
void ExpectSameAsLiteral(
    const std::string& axiom, const TRules& rules, std::int32_t iterations, double angle)
{
    const std::vector<std::string> generations
        = testing::LiteralGenerations(axiom, rules, iterations);
    for (std::int32_t n = 0; n <= iterations; ++n) {
        const std::string& literal = generations[static_cast<std::size_t>(n)];
        SCOPED_TRACE("generation " + std::to_string(n));
        EXPECT_EQ(Expanded(axiom, rules, n), literal);
        EXPECT_EQ(GenerationLength(axiom, rules, n), literal.size());
        EXPECT_EQ(GenerationSymbolCounts(axiom, rules, n), CountsOf(literal));
        EXPECT_FALSE(CheckRewritingBudget(axiom, rules, n).IsError());
    }
    // Colour mode, so that digits count too.
    Bitmap streamed(64, 48);
    Bitmap literal(64, 48);
    DrawFractal(streamed, 20, 30, 3, iterations, axiom, rules, angle, kBlack, kBlack);
    testing::LiteralDrawFractal(
        literal, 20, 30, 3, iterations, axiom, rules, angle, kBlack, kBlack);
    EXPECT_TRUE(streamed == literal);
}

struct QuirkCase {
    const char* name;
    std::string axiom;
    TRules rules;
    std::int32_t iterations;
};

class RewritingQuirk : public ::testing::TestWithParam<QuirkCase> { };

TEST_P(RewritingQuirk, MatchesLiteralAlgorithm)
{
    const QuirkCase& c = GetParam();
    ExpectSameAsLiteral(c.axiom, c.rules, c.iterations, 90.0);
}

INSTANTIATE_TEST_SUITE_P(Quirks, RewritingQuirk,
    ::testing::Values(QuirkCase { "noRules", "F+F-G", {}, 3 },
        QuirkCase { "emptyAxiom", "", Rules({ { "F", "FF" } }), 3 },
        QuirkCase { "koch", "F", Rules({ { "F", "F+F-F-F+F" } }), 4 },
        QuirkCase {
            "plusRuleAfterRuleMakingPlus", "F+", Rules({ { "F", "F+G" }, { "+", "-F" } }), 5 },
        QuirkCase { "twoRulesForOneSign", "F+F",
            Rules({ { "+", "+-+" }, { "+", "F" }, { "F", "F+" } }), 4 },
        QuirkCase { "signsExchangedInTurn", "+-F", Rules({ { "+", "-" }, { "-", "+" } }), 3 },
        QuirkCase { "twoRulesForOneLetter", "FX",
            Rules({ { "F", "FG" }, { "F", "X" }, { "X", "F-X" } }), 5 },
        QuirkCase { "letterMadeByEarlierRuleNotRewritten", "F",
            Rules({ { "F", "FG+" }, { "G", "GG" } }), 5 },
        QuirkCase { "emptyTransformation", "FXF", Rules({ { "X", "" }, { "F", "F+XF" } }), 5 },
        QuirkCase { "everythingVanishes", "F+F", Rules({ { "F", "" }, { "+", "" } }), 3 },
        QuirkCase { "vanishingAfterGenerations", "XF",
            Rules({ { "X", "XY" }, { "Y", "Z" }, { "Z", "F" }, { "F", "" } }), 8 },
        QuirkCase { "digits", "F", Rules({ { "F", "0F+1F2-" }, { "+", "3+" } }), 4 },
        QuirkCase { "digitMadeByRule", "1F", Rules({ { "F", "F5G" }, { "G", "9F" } }), 5 },
        QuirkCase { "variablesWithoutRules", "VWXFYZ", Rules({ { "F", "F-V+F" } }), 4 },
        QuirkCase { "unitCycle", "XF",
            Rules({ { "X", "Y" }, { "Y", "Z" }, { "Z", "X" }, { "F", "G" }, { "G", "F" } }), 7 },
        QuirkCase { "growingAfterChain", "X", Rules({ { "X", "Y" }, { "Y", "F+X" } }), 9 },
        QuirkCase { "dragon", "FX", Rules({ { "X", "X+YF+" }, { "Y", "-FX-Y" } }), 8 },
        QuirkCase { "hilbert", "X", Rules({ { "X", "-YF+XFX+FY-" }, { "Y", "+XF-YFY-FX+" } }), 4 },
        QuirkCase { "manyRulesForPlus", "F+",
            Rules({ { "+", "++" }, { "+", "++" }, { "+", "+-" }, { "-", "F" } }), 4 }),
    [](const auto& row) { return std::string(row.param.name); });

TEST(Rewriting, RandomRuleSetsMatchLiteralAlgorithm)
{
    std::mt19937 random(1987);
    const std::string variables = "FG+-VWXYZ";
    const std::string symbols = "FG+-VWXYZ0123";
    const auto pick = [&](const std::string& from) {
        return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
    };
    const auto count
        = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    for (int round = 0; round < 200; ++round) {
        std::string axiom;
        for (int i = count(1, 4); i > 0; --i)
            axiom += pick(symbols);
        TRules rules;
        for (int i = count(1, 5); i > 0; --i) {
            std::string transformation;
            for (int k = count(0, 5); k > 0; --k)
                transformation += pick(symbols);
            rules.push_back(
                { "\"" + transformation + "\"", std::string(1, pick(variables)), transformation });
        }
        // As many generations as stay short, up to 30.
        const std::vector<std::string> generations
            = testing::LiteralGenerations(axiom, rules, 30, 3000);
        auto iterations = static_cast<std::int32_t>(generations.size()) - 1;
        if (generations.back().size() > 3000)
            --iterations;
        SCOPED_TRACE("round " + std::to_string(round) + ", axiom " + axiom);
        ExpectSameAsLiteral(axiom, rules, iterations, round % 2 == 0 ? 90.0 : 60.0);
        if (HasFailure())
            return;
    }
}

struct HugeCase {
    const char* name;
    std::string axiom;
    TRules rules;
    std::string generation; // at 2147483647 iterations
};

class RewritingHugeIterations : public ::testing::TestWithParam<HugeCase> { };

// Rules that do not grow give their final generation at once, whatever the iterations.
TEST_P(RewritingHugeIterations, RulesThatDoNotGrowNeedNoDescent)
{
    const HugeCase& c = GetParam();
    constexpr std::int32_t kMost = 2147483647;
    EXPECT_EQ(CheckRewritingBudget(c.axiom, c.rules, kMost), DefinitionError {});
    EXPECT_EQ(Expanded(c.axiom, c.rules, kMost), c.generation);
    EXPECT_EQ(GenerationLength(c.axiom, c.rules, kMost), c.generation.size());
    testing::RecordingSurface surface;
    EXPECT_EQ(DrawFractal(surface, { 0, 0, 5, kMost, c.axiom, c.rules, 90.0, kBlack, kWhite },
                  ProgressCallback {}),
        DrawOutcome::Finished);
}

INSTANTIATE_TEST_SUITE_P(Iterations, RewritingHugeIterations,
    ::testing::Values(HugeCase { "identity", "F+F", Rules({ { "F", "F" } }), "F+F" },
        HugeCase { "signsRewrittenInTurn", "+-", Rules({ { "+", "-" }, { "-", "+" } }), "++" },
        HugeCase { "oddCycle", "XF", Rules({ { "X", "Y" }, { "Y", "X" } }), "YF" },
        HugeCase { "vanishes", "FGF", Rules({ { "F", "" } }), "G" },
        HugeCase { "keepsOneLastingSymbol", "X", Rules({ { "X", "XY" }, { "Y", "" } }), "XY" },
        HugeCase { "lastingSymbolLast", "X", Rules({ { "X", "YX" }, { "Y", "" } }), "YX" },
        HugeCase {
            "vanishingLate", "X", Rules({ { "X", "XY" }, { "Y", "Z" }, { "Z", "" } }), "XYZ" },
        HugeCase { "chainIntoLastingCycle", "V",
            Rules({ { "V", "WG" }, { "G", "" }, { "W", "X" }, { "X", "FY" }, { "F", "" },
                { "Y", "X" } }),
            "FY" }),
    [](const auto& row) { return std::string(row.param.name); });

struct BudgetCase {
    const char* name;
    std::string axiom;
    TRules rules;
    std::int32_t iterations;
    bool fits;
};

// One "+" rule doubling the signs `count` times.
TRules Doubling(int count)
{
    TRules doubling;
    for (int i = 0; i < count; ++i)
        doubling.push_back({ "\"++\"", "+", "++" });
    return doubling;
}

std::vector<BudgetCase> BudgetCases()
{
    // 27 doublings make 2^27 symbols in one generation.
    const TRules doubling = Doubling(27);
    const TRules doubling25 = Doubling(25);
    const TRules aroundTheLine = Rules({ { "F", "GFG" } });
    const auto nested
        = [](std::size_t depth) { return std::string(depth, '[') + "F" + std::string(depth, ']'); };
    return {
        { "kochMost", "F", Rules({ { "F", "F+F-F-F+F" } }), 2147483647, false },
        { "koch14", "F", Rules({ { "F", "F+F-F-F+F" } }), 14, true },
        { "oneMorePerGeneration", "X", Rules({ { "X", "XF" } }), 2147483647, false },
        { "oneMoreMillion", "X", Rules({ { "X", "XF" } }), 1000000, true },
        // The growth is in front of the one lasting symbol, which takes its parent's place.
        { "growingInFront", "X", Rules({ { "X", "FX" } }), 2147483647, true },
        { "dragonMost", "FX", Rules({ { "X", "X+YF+" }, { "Y", "-FX-Y" } }), 2147483647, false },
        { "hugeGenerationOfOneSymbol", "F+", doubling, 1, false },
        { "hugeGenerationNotReached", "F", doubling, 5, true },
        { "axiomAloneNeedsNoRewriting", "F+", doubling, 0, true },
        // 16 bytes of cursor per level: 264 MB, with the rest of a drawing beyond 256 MB.
        { "kochCursorsAndDrawing", "F", Rules({ { "F", "F+F-F-F+F" } }), 16500000, false },
        { "kochCursorsWithin", "F", Rules({ { "F", "F+F-F-F+F" } }), 12000000, true },
        // The expansion of 32 M turns besides a cursor per level.
        { "expansionAndCursors", "F+F", doubling25, 14000000, false },
        // Nothing after the line, or after the turns that follow the only line, draws.
        { "moveAroundOneLine", "F", aroundTheLine, 17000000, true },
        { "turnsAfterTheOnlyLine", "F+", doubling25, 14000000, true },
        { "moveAroundTwoLines", "FF", aroundTheLine, 17000000, false },
        // 48 bytes per level of branches, which a view's walk saves; 4.4 M of them fit.
        { "branchesWithin", "F", Rules({ { "F", "[F]" } }), 4400000, true },
        { "branchesBeyond", "F", Rules({ { "F", "[F]" } }), 5000000, false },
        // The axiom's own nesting counts, also where nothing is rewritten, as do its copies.
        { "nestedAxiomWithin", nested(3700000), {}, 0, true },
        { "nestedAxiomBeyond", nested(5000000), {}, 0, false },
        { "nestedAxiomUnderRules", nested(5000000), Rules({ { "X", "X" } }), 1, false },
        { "longAxiomWithin", std::string(14000000, '+'), {}, 0, true },
    };
}

class RewritingBudget : public ::testing::TestWithParam<BudgetCase> { };

TEST_P(RewritingBudget, GrowingRulesReportTheBudgetBeforeDrawing)
{
    const BudgetCase& c = GetParam();
    const DefinitionError error = CheckRewritingBudget(c.axiom, c.rules, c.iterations);
    const DefinitionError expected = c.fits
        ? DefinitionError {}
        : DefinitionError { kBudgetMessage, ErrorKind::DefinitionText };
    EXPECT_EQ(error, expected);
    if (!c.fits) {
        // Drawing anyway draws nothing but the cleared surface, and streams nothing.
        Bitmap drawn(8, 6);
        Bitmap cleared(8, 6);
        DrawFractal(drawn, 2, 2, 2, c.iterations, c.axiom, c.rules, 90.0, kWhite, kBlack);
        ClearDrawing(cleared, kBlack);
        EXPECT_TRUE(drawn == cleared);
        EXPECT_FALSE(ExpandGeneration(
            c.axiom, c.rules, c.iterations, [](std::string_view) { return true; }));
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, RewritingBudget, ::testing::ValuesIn(BudgetCases()),
    [](const auto& row) { return std::string(row.param.name); });

TEST(Rewriting, NothingIsBuiltAtZeroIterations)
{
    TRules doubling;
    for (int i = 0; i < 26; ++i)
        doubling.push_back({ "\"++\"", "+", "++" });
    const GenerationMap map("+F", doubling, 0);
    EXPECT_TRUE(map.Fits());
    EXPECT_EQ(map.MemoryNeeded(), GenerationMap::kDrawingAllowance);
    EXPECT_TRUE(map.Reachable().empty());
    EXPECT_EQ(map.Length(0), 2u);
    EXPECT_EQ(Expanded("+F", doubling, 0), "+F");
}

// Bands drawn side by side each hold a rewriting state of their own: as many as the budget
// has room for.
TEST(Rewriting, DrawingsAtOnceStayWithinTheBudget)
{
    const TRules koch = Rules({ { "F", "F+F-F-F+F" } });
    const TRules nest = Rules({ { "F", "[F]" } });
    EXPECT_EQ(Rewriting("F", koch, 5, Rewriting::Use::Draw, false).DrawingsAtOnce(8), 8u);
    // 192 MB of cursors, 96 MB and 48 MB of saved states.
    EXPECT_EQ(Rewriting("F", koch, 12000000, Rewriting::Use::Draw, false).DrawingsAtOnce(8), 1u);
    EXPECT_EQ(Rewriting("F", nest, 2000000, Rewriting::Use::Draw, false).DrawingsAtOnce(8), 2u);
    EXPECT_EQ(Rewriting("F", nest, 1000000, Rewriting::Use::Draw, false).DrawingsAtOnce(8), 4u);
    EXPECT_EQ(Rewriting("F", nest, 1000000, Rewriting::Use::Draw, false).DrawingsAtOnce(2), 2u);
    // One that does not fit draws nothing, on one band.
    EXPECT_EQ(Rewriting("F", nest, 9000000, Rewriting::Use::Draw, false).DrawingsAtOnce(8), 1u);
}

TEST(Rewriting, LengthAndCountsWithoutExpanding)
{
    const TRules koch = Rules({ { "F", "F+F-F-F+F" } });
    // F: 5^n; each generation adds 4 turns per F of the one before.
    EXPECT_EQ(GenerationLength("F", koch, 12), 488281249u);
    EXPECT_EQ(GenerationLength("F", koch, 14), 12207031249u);
    const std::array<std::uint64_t, 256> counts = GenerationSymbolCounts("F", koch, 14);
    EXPECT_EQ(counts['F'], 6103515625u);
    EXPECT_EQ(counts['+'], 3051757812u);
    EXPECT_EQ(counts['-'], 3051757812u);
    EXPECT_EQ(GenerationLength("F", koch, 2147483647), UINT64_MAX);
    EXPECT_EQ(GenerationSymbolCounts("F", koch, 2147483647)['F'], UINT64_MAX);
    EXPECT_EQ(GenerationSymbolCounts("F", koch, 2147483647)['G'], 0u);
    EXPECT_EQ(GenerationLength("F", Rules({ { "F", "" } }), 2147483647), 0u);
}

// Building the state asks whether to go on while it builds long expansions, so that a stop
// (a signal to the renderer) is heard within a small part of the building: here an expansion
// of 2^22 turns made by 22 rules "+" -> "++", asked about once per 256 KB of it. A stop at
// the first question, or at a later one, leaves a state that does not fit and draws nothing;
// without a stop the same state fits.
TEST(Rewriting, BuildingHearsAStop)
{
    TRules doublings;
    for (int i = 0; i < 22; ++i)
        doublings.push_back({ "\"++\"", "+", "++" });
    for (const bool expand : { false, true }) {
        const Rewriting::Use use = expand ? Rewriting::Use::DrawAndExpand : Rewriting::Use::Draw;
        int asked = 0;
        const Rewriting built("F+F", doublings, 1, use, true, SymbolRoles::Default(), [&asked] {
            ++asked;
            return true;
        });
        EXPECT_FALSE(built.Stopped());
        EXPECT_TRUE(built.Fits());
        EXPECT_GE(asked, 16);
        for (const int stopAt : { 1, asked / 2 }) {
            SCOPED_TRACE(stopAt);
            int asks = 0;
            const Rewriting stopped("F+F", doublings, 1, use, true, SymbolRoles::Default(),
                [&asks, stopAt] { return ++asks < stopAt; });
            EXPECT_EQ(asks, stopAt);
            EXPECT_TRUE(stopped.Stopped());
            EXPECT_FALSE(stopped.Fits());
            Bitmap bitmap(8, 8);
            EXPECT_EQ(DrawFractal(bitmap, { 1, 1, 2, 1, "F+F", doublings, 90.0, kWhite, kBlack },
                          stopped, {}),
                DrawOutcome::Finished);
            EXPECT_FALSE(ExpandGeneration(stopped, [](std::string_view) { return true; }));
            EXPECT_EQ(stopped.Length(), 0u);
        }
    }
}

// The plain walk: the passing walk reports once per jump (see PassingWalk).
TEST(Rewriting, ReportsProgressEverySixtyFourKSymbolsAndAtTheEnd)
{
    const FractalJob job { 10, 600, 2, 9, "F", Rules({ { "F", "F+F-F-F+F" } }), 90.0, kBlack,
        kBlack };
    std::vector<std::uint64_t> reports;
    Bitmap bitmap(100, 100);
    const DrawOutcome outcome = DrawFractal(
        bitmap, job,
        [&](std::uint64_t done) {
            reports.push_back(done);
            return true;
        },
        WalkMode::Plain);
    EXPECT_EQ(outcome, DrawOutcome::Finished);
    std::vector<std::uint64_t> expected;
    for (std::uint64_t done = 1u << 16; done < 3906249u; done += 1u << 16)
        expected.push_back(done);
    expected.push_back(3906249u);
    EXPECT_EQ(reports, expected);
    EXPECT_EQ(GenerationLength(job.axiom, job.rules, job.iterations), 3906249u);
}

TEST(Rewriting, CancelKeepsWhatWasDrawn)
{
    const FractalJob job { 100, 600, 2, 9, "F", Rules({ { "F", "F+F-F-F+F" } }), 90.0, kBlack,
        kBlack };
    testing::RecordingSurface surface;
    int calls = 0;
    const DrawOutcome outcome = DrawFractal(
        surface, job,
        [&](std::uint64_t) {
            ++calls;
            return false;
        },
        WalkMode::Plain);
    EXPECT_EQ(outcome, DrawOutcome::Cancelled);
    EXPECT_EQ(calls, 1);
    // The first 2^16 symbols were walked: as many lines as there are "F" among them.
    const std::string start = Expanded(job.axiom, job.rules, job.iterations).substr(0, 1u << 16);
    EXPECT_EQ(surface.strokes.size(), 1 + static_cast<std::size_t>(CountsOf(start)['F']));
}

TEST(Rewriting, ExpandGenerationStopsWhenTheSinkDoes)
{
    int chunks = 0;
    const bool complete
        = ExpandGeneration("F", Rules({ { "F", "F+F-F-F+F" } }), 8, [&](std::string_view chunk) {
              EXPECT_EQ(chunk.size(), 65536u);
              return ++chunks < 2;
          });
    EXPECT_FALSE(complete);
    EXPECT_EQ(chunks, 2);
}

} // namespace
} // namespace ramivex

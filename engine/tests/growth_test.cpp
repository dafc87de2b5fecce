// The stages of a growing animation: at t = 0 the path of generation g, at t = 1 that of
// g + 1, and codes only where the rules leave room for them.

#include "engine/explore_view.h"
#include "engine/growth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace ramivex {
namespace {

TRules Rules(std::initializer_list<std::pair<const char*, const char*>> rules)
{
    TRules result;
    for (const auto& [variable, transformation] : rules)
        result.push_back({ std::string("\"") + transformation + "\"", variable, transformation });
    return result;
}

struct GrowthCase {
    const char* name;
    FractalJob job;
};

FractalJob Job(const char* axiom, TRules rules, double angle, std::int32_t iterations)
{
    return { 0, 0, 0, iterations, axiom, std::move(rules), angle, kBlack, kWhite };
}

FractalJob TurningAround()
{
    FractalJob job = Job("F", Rules({ { "F", "F|FG+F" } }), 30, 4);
    job.roles.Set('|', SymbolRole::TurnAround);
    return job;
}

const GrowthCase kGrowthCases[] = {
    { "koch", Job("F", Rules({ { "F", "F+F--F+F" } }), 60, 5) },
    { "dragon", Job("FX", Rules({ { "X", "X+YF+" }, { "Y", "-FX-Y" } }), 90, 8) },
    { "plant", Job("X", Rules({ { "X", "F+[[X]-X]-F[-FX]+X" }, { "F", "FF" } }), 25, 5) },
    { "moves", Job("F", Rules({ { "F", "F+G-F" }, { "G", "GG" } }), 25.7, 5) },
    { "turning around", TurningAround() },
};

// Where `b` is empty, `a` may hold lines of no length at one point (new steps at t = 0).
void ExpectSameBox(const PathBox& a, const PathBox& b)
{
    if (b.empty && !a.empty) {
        EXPECT_TRUE(a.low.x == a.high.x && a.low.y == a.high.y);
        return;
    }
    ASSERT_EQ(a.empty, b.empty);
    const Coordinate size = std::max({ b.high.x - b.low.x, b.high.y - b.low.y, Coordinate { 1 } });
    const auto tolerance = static_cast<double>(size * 1e-9L);
    EXPECT_NEAR(static_cast<double>(a.low.x), static_cast<double>(b.low.x), tolerance);
    EXPECT_NEAR(static_cast<double>(a.low.y), static_cast<double>(b.low.y), tolerance);
    EXPECT_NEAR(static_cast<double>(a.high.x), static_cast<double>(b.high.x), tolerance);
    EXPECT_NEAR(static_cast<double>(a.high.y), static_cast<double>(b.high.y), tolerance);
}

PathBox BoxOf(const FractalJob& job, std::int32_t iterations)
{
    FractalJob at = job;
    at.iterations = iterations;
    PathBox box;
    EXPECT_EQ(WholePathBox(at, box), DrawOutcome::Finished);
    return box;
}

TEST(GrowthStage, StartsAtGenerationGAndEndsAtTheNext)
{
    for (const GrowthCase& c : kGrowthCases)
        for (std::int32_t generation = 0; generation < c.job.iterations; ++generation) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(generation));
            const std::optional<GrowthStage> stage = GrowthStage::Of(c.job, generation);
            ASSERT_TRUE(stage.has_value());
            for (const double t : { 0.0, 1.0 }) {
                PathBox box;
                ASSERT_EQ(WholePathBox(stage->At(t), stage->State(), box), DrawOutcome::Finished);
                ExpectSameBox(box, BoxOf(c.job, generation + static_cast<std::int32_t>(t)));
            }
            // Between, the path is neither.
            PathBox half;
            ASSERT_EQ(WholePathBox(stage->At(0.5), stage->State(), half), DrawOutcome::Finished);
            const PathBox end = BoxOf(c.job, generation + 1);
            EXPECT_FALSE(half.low.x == end.low.x && half.low.y == end.low.y
                && half.high.x == end.high.x && half.high.y == end.high.y);
        }
}

// Every byte above 127 taken: no room for the codes, so no stage.
TEST(GrowthStage, NoneWhereTheRulesLeaveNoRoom)
{
    std::string crowded = "F";
    for (int byte = 128; byte < 256; ++byte)
        crowded += static_cast<char>(byte);
    const FractalJob job = Job(crowded.c_str(), Rules({ { "F", "F+F" } }), 90, 3);
    EXPECT_FALSE(GrowthStage::Of(job, 1).has_value());
    EXPECT_TRUE(GrowthStage::Of(Job("F", Rules({ { "F", "F+F" } }), 90, 3), 1).has_value());
}

} // namespace
} // namespace ramivex

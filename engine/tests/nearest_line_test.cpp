// The nearest point of the drawn lines, found by branch and bound over the summaries, against
// the nearest point of every line of the path walked in full.
#include "engine/drawing_area.h"
#include "engine/explore_view.h"
#include "engine/testing/path_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <utility>

namespace ramivex {
namespace {

// The distance from `target` to the nearest point of every "F" of the full walk; infinite
// without one.
Coordinate BruteDistance(const FractalJob& job, const Vector2& target)
{
    Coordinate best = std::numeric_limits<Coordinate>::infinity();
    testing::WalkIdealPath(job, [&](const Vector2& a, const Vector2& b, int) {
        const Coordinate dx = b.x - a.x;
        const Coordinate dy = b.y - a.y;
        const Coordinate squared = dx * dx + dy * dy;
        const Coordinate t = squared == 0
            ? 0
            : std::clamp(((target.x - a.x) * dx + (target.y - a.y) * dy) / squared,
                Coordinate { 0 }, Coordinate { 1 });
        best = std::min(best, std::hypot(a.x + t * dx - target.x, a.y + t * dy - target.y));
    });
    return best;
}

// Each job with targets inside and around its box: the distance found is the full walk's, and
// the point found lies at that distance.
void ExpectNearest(const FractalJob& job, std::mt19937& random)
{
    const PathBox box = testing::FullPathBox(job);
    const Coordinate size = box.empty
        ? 1
        : std::max<Coordinate>(1, std::max(box.high.x - box.low.x, box.high.y - box.low.y));
    std::uniform_real_distribution<double> fraction(-0.5, 1.5);
    for (int round = 0; round < 8; ++round) {
        const Vector2 target { box.low.x + static_cast<Coordinate>(fraction(random)) * size,
            box.low.y + static_cast<Coordinate>(fraction(random)) * size };
        NearestPoint nearest;
        ASSERT_EQ(NearestLinePoint(job, target, nearest), DrawOutcome::Finished);
        const Coordinate expected = BruteDistance(job, target);
        ASSERT_EQ(nearest.found, std::isfinite(expected));
        if (!nearest.found)
            continue;
        EXPECT_NEAR(static_cast<double>(nearest.distance), static_cast<double>(expected),
            static_cast<double>(size) * 1e-9);
        EXPECT_NEAR(
            static_cast<double>(std::hypot(nearest.point.x - target.x, nearest.point.y - target.y)),
            static_cast<double>(nearest.distance), static_cast<double>(size) * 1e-12);
    }
}

TEST(NearestLinePoint, RandomRuleSetsMatchTheFullWalk)
{
    std::mt19937 random(27);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ExpectNearest(testing::RandomJob(random, 20000), random);
        if (HasFailure())
            return;
    }
}

TEST(NearestLinePoint, BranchesAndHeadingsMatchTheFullWalk)
{
    std::mt19937 random(28);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ExpectNearest(
            testing::WithBranches(random, testing::RandomJob(random, 20000), 20000), random);
        if (HasFailure())
            return;
    }
}

FractalJob Job(std::string axiom, TRules rules, std::int32_t iterations, double angle)
{
    FractalJob job;
    job.axiom = std::move(axiom);
    job.rules = std::move(rules);
    job.iterations = iterations;
    job.angle = angle;
    return job;
}

FractalJob Hilbert(std::int32_t iterations)
{
    return Job("X",
        { { "X=-YF+XFX+FY-", "X", "-YF+XFX+FY-" }, { "Y=+XF-YFY-FX+", "Y", "+XF-YFY-FX+" } },
        iterations, 90);
}

// From a point of the path moved off it by distances from a billionth of a step to far beyond
// the drawing, on filling, branching, winding and thin drawings: the search widens its reach
// from a share of a step, and must find the full walk's nearest point wherever it lies.
TEST(NearestLinePoint, EveryDistanceFindsTheFullWalksNearest)
{
    const std::pair<const char*, FractalJob> drawings[] = {
        { "hilbert", Hilbert(4) },
        { "sierpinski",
            Job("XF", { { "X=YF+XF+Y", "X", "YF+XF+Y" }, { "Y=XF-YF-X", "Y", "XF-YF-X" } }, 6,
                60) },
        { "koch", Job("F", { { "F=F+F--F+F", "F", "F+F--F+F" } }, 4, 60) },
        { "dragon",
            Job("FX", { { "X=X+YF+", "X", "X+YF+" }, { "Y=-FX-Y", "Y", "-FX-Y" } }, 10, 90) },
        { "plant",
            Job("X",
                { { "X=F+[[X]-X]-F[-FX]+X", "X", "F+[[X]-X]-F[-FX]+X" }, { "F=FF", "F", "FF" } }, 4,
                25) },
    };
    const Coordinate offsets[] = { 0, 1e-9L, 0.01L, 0.1L, 0.3L, 0.7L, 3, 50, 1e4L, 1e8L };
    for (const auto& [name, job] : drawings) {
        const PathBox box = testing::FullPathBox(job);
        const Vector2 middle { (box.low.x + box.high.x) / 2, (box.low.y + box.high.y) / 2 };
        const Coordinate size = std::max(box.high.x - box.low.x, box.high.y - box.low.y);
        // The path's point nearest to the box's middle, then off it in a slanted direction.
        NearestPoint onPath;
        ASSERT_EQ(NearestLinePoint(job, middle, onPath), DrawOutcome::Finished);
        ASSERT_TRUE(onPath.found);
        for (const Coordinate offset : offsets) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(static_cast<double>(offset)));
            const Vector2 target { onPath.point.x + offset * 0.6L, onPath.point.y - offset * 0.8L };
            NearestPoint nearest;
            ASSERT_EQ(NearestLinePoint(job, target, nearest), DrawOutcome::Finished);
            ASSERT_TRUE(nearest.found);
            const Coordinate expected = BruteDistance(job, target);
            EXPECT_NEAR(static_cast<double>(nearest.distance), static_cast<double>(expected),
                static_cast<double>(std::max<Coordinate>(size, offset)) * 1e-12);
            EXPECT_NEAR(static_cast<double>(
                            std::hypot(nearest.point.x - target.x, nearest.point.y - target.y)),
                static_cast<double>(nearest.distance),
                static_cast<double>(std::max<Coordinate>(size, offset)) * 1e-12);
        }
    }
}

// The walk goes in the path's order. From points all over the whole view of a Hilbert curve of
// 4^20 lines it looks into few subtrees, as the progress it reports shows (one report in at
// most 256 subtrees or runs of symbols looked at); looking into every subtree whose disc came
// nearer than the nearest point found so far took up to 4 950 reports.
TEST(NearestLinePoint, LooksOnlyNearTheTarget)
{
    const FractalJob job = Hilbert(20);
    PathBox box;
    ASSERT_EQ(WholePathBox(job, box), DrawOutcome::Finished);
    const ExploreView whole = WholeView(box, kDrawingWidth, kDrawingHeight);
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 5; ++column) {
            SCOPED_TRACE("at " + std::to_string(column) + "," + std::to_string(row));
            const Vector2 target { whole.origin.x + (100 + 200 * column) / whole.scale,
                whole.origin.y + (65 + 130 * row) / whole.scale };
            int reports = 0;
            NearestPoint nearest;
            ASSERT_EQ(NearestLinePoint(job, target, nearest,
                          [&reports](std::uint64_t) {
                              ++reports;
                              return true;
                          }),
                DrawOutcome::Finished);
            EXPECT_TRUE(nearest.found);
            EXPECT_LT(reports, 200);
        }
}

// A Koch curve of 10^14 symbols: the start of the path, and the apex of its middle, are
// found at any depth.
TEST(NearestLinePoint, DeepDrawingFindsItsLines)
{
    FractalJob job;
    job.axiom = "F";
    job.rules = { { "F=F+F--F+F", "F", "F+F--F+F" } };
    job.iterations = 20;
    job.angle = 60;
    NearestPoint nearest;
    ASSERT_EQ(NearestLinePoint(job, { -1e-3L, 1e-3L }, nearest), DrawOutcome::Finished);
    ASSERT_TRUE(nearest.found);
    EXPECT_NEAR(static_cast<double>(nearest.point.x), 0, 1e-9);
    EXPECT_NEAR(static_cast<double>(nearest.point.y), 0, 1e-9);
    // The apex of the whole curve, in the middle of its box's far side, from 5 steps beyond.
    PathBox box;
    ASSERT_EQ(WholePathBox(job, box), DrawOutcome::Finished);
    const bool up = -box.low.y > box.high.y;
    const Vector2 beyond { (box.low.x + box.high.x) / 2, up ? box.low.y - 5 : box.high.y + 5 };
    ASSERT_EQ(NearestLinePoint(job, beyond, nearest), DrawOutcome::Finished);
    EXPECT_NEAR(static_cast<double>(nearest.distance), 5, 1e-6);
}

} // namespace
} // namespace ramivex

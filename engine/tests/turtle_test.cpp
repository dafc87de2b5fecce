#include "engine/testing/recording_surface.h"
#include "engine/turtle.h"
#include "raster/bitmap.h"
#include "raster/testing/ascii_art.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace ramivex {
namespace {

using testing::RecordingSurface;
using Stroke = RecordingSurface::Stroke;

constexpr Colour kRed = ColourPalette[0];

// Only the lines of a walk, as (from, to) pairs.
std::vector<std::pair<Point, Point>> LinesOf(const RecordingSurface& surface)
{
    std::vector<std::pair<Point, Point>> lines;
    for (const Stroke& stroke : surface.strokes)
        if (stroke.drawn)
            lines.emplace_back(stroke.from, stroke.to);
    return lines;
}

TEST(ClearDrawing, FillsWithBackgroundInsideSilverFrame)
{
    Bitmap bitmap(6, 4);
    bitmap.SetPixel(2, 2, kLime);
    ClearDrawing(bitmap, kWhite);
    EXPECT_EQ(testing::AsciiArt(bitmap),
        "++++++\n"
        "+####+\n"
        "+####+\n"
        "++++++\n");
}

TEST(DrawString, EmptyStringLeavesClearedSurface)
{
    Bitmap bitmap(5, 3);
    bitmap.SetPixel(2, 1, kLime);
    DrawString(bitmap, "", 10, 1, 1, 90.0, kBlack, kWhite);
    EXPECT_EQ(testing::AsciiArt(bitmap),
        "+++++\n"
        "+###+\n"
        "+++++\n");
}

TEST(Turtle, PlusTurnsClockwiseOnScreen)
{
    RecordingSurface surface;
    Turtle turtle(surface, { { 100, 100 }, 10, 90.0, kBlack, kWhite });
    turtle.Walk("F+F");
    const std::vector<std::pair<Point, Point>> expected {
        { { 100, 100 }, { 110, 100 } },
        { { 110, 100 }, { 110, 110 } },
    };
    EXPECT_EQ(LinesOf(surface), expected);
    EXPECT_EQ(turtle.Heading(), -90.0);
    EXPECT_EQ(turtle.Position(), (Point { 110, 110 }));
}

TEST(Turtle, StartsWithPenWidthOneAtStartPoint)
{
    RecordingSurface surface;
    const Turtle turtle(surface, { { 7, 9 }, 10, 90.0, kBlack, kWhite });
    EXPECT_EQ(surface.penWidth, 1);
    EXPECT_EQ(surface.pen, (Point { 7, 9 }));
    EXPECT_EQ(turtle.Heading(), 0.0);
}

TEST(Turtle, GMovesWithoutDrawingAndOtherSymbolsDoNothing)
{
    RecordingSurface surface;
    Turtle turtle(surface, { { 10, 10 }, 5, 90.0, kBlack, kWhite });
    surface.strokes.clear();
    turtle.Walk("GVWXYZ*f?F");
    const std::vector<Stroke> expected {
        { false, { 10, 10 }, { 15, 10 }, kBlack },
        { true, { 15, 10 }, { 20, 10 }, kBlack },
    };
    EXPECT_EQ(surface.strokes, expected);
}

// Coordinates that come out exactly halfway between two integers go to the even one. The
// angles are doubles whose cosine, respectively sine, is exactly 0.625, respectively 0.25, so
// that cos(r) * 4 and sin(r) * 10 are exactly 2.5; and neighbours of them that make the
// products 2.4999999999999996, whose sum with the position rounds to a halfway value first.
struct TieCase {
    const char* name;
    double angle;
    std::int32_t displacement;
    Point start;
    const char* symbols;
    Point end;
};

class TurtleTie : public ::testing::TestWithParam<TieCase> { };

TEST_P(TurtleTie, RoundsHalfToEven)
{
    const TieCase& c = GetParam();
    RecordingSurface surface;
    Turtle turtle(surface, { c.start, c.displacement, c.angle, kBlack, kWhite });
    turtle.Walk(c.symbols);
    EXPECT_EQ(turtle.Position(), c.end);
}

constexpr double kCosFiveEighths = 51.317812546510559;
constexpr double kSinQuarter = 14.477512185929925;
constexpr double kCosBelowFiveEighths = 51.317812546510574;
constexpr double kSinBelowQuarter = 14.477512185929921;

INSTANTIATE_TEST_SUITE_P(Ties, TurtleTie,
    ::testing::Values(
        // 100 + 2.5 = 102.5 -> 102; 200 - 3.12.. -> 197.
        TieCase { "xDownToEven", kCosFiveEighths, 4, { 100, 200 }, "-F", { 102, 197 } },
        // 101 + 2.5 = 103.5 -> 104.
        TieCase { "xUpToEven", kCosFiveEighths, 4, { 101, 200 }, "-F", { 104, 197 } },
        // 105 - 2.5 = 102.5 -> 102; 0 + 9.68.. -> 10.
        TieCase { "yDownToEven", kSinQuarter, 10, { 0, 105 }, "-F", { 10, 102 } },
        // 106 - 2.5 = 103.5 -> 104.
        TieCase { "yUpToEven", kSinQuarter, 10, { 0, 106 }, "-F", { 10, 104 } },
        // Heading -angle: 100 + 2.5 = 102.5 -> 102.
        TieCase { "yAfterPlus", kSinQuarter, 10, { 0, 100 }, "+F", { 10, 102 } },
        // The rounding of every step carries into the next: 102, then 102 + 2.5 -> 104.
        TieCase { "carried", kCosFiveEighths, 4, { 100, 200 }, "-FF", { 104, 194 } },
        // 101 + 2.4999999999999996 is the double 103.5 -> 104, although the exact sum is
        // nearer to 103.
        TieCase { "xSumRoundedFirst", kCosBelowFiveEighths, 4, { 101, 200 }, "-F", { 104, 197 } },
        // 105 - 2.4999999999999996 is the double 102.5 -> 102.
        TieCase { "ySumRoundedFirst", kSinBelowQuarter, 10, { 0, 105 }, "-F", { 10, 102 } }),
    [](const auto& row) { return std::string(row.param.name); });

struct HeadingCase {
    const char* name;
    double angle;
    const char* symbols;
    std::vector<double> headings; // after each symbol
};

class TurtleHeading : public ::testing::TestWithParam<HeadingCase> { };

TEST_P(TurtleHeading, WrapsOnlyOnceAndOnlyStrictlyBeyond360)
{
    const HeadingCase& c = GetParam();
    RecordingSurface surface;
    Turtle turtle(surface, { { 0, 0 }, 10, c.angle, kBlack, kWhite });
    std::vector<double> headings;
    for (const char* symbol = c.symbols; *symbol != '\0'; ++symbol) {
        turtle.Walk(*symbol);
        headings.push_back(turtle.Heading());
    }
    EXPECT_EQ(headings, c.headings);
}

INSTANTIATE_TEST_SUITE_P(Turns, TurtleHeading,
    ::testing::Values(HeadingCase { "largeAnglePlus", 1000.0, "+++", { -640, -1280, -1920 } },
        HeadingCase { "largeAngleMinus", 1000.0, "---", { 640, 1280, 1920 } },
        HeadingCase { "exactly360Stays", 360.0, "++--", { -360, -360, 0, 360 } },
        HeadingCase { "minusPastUpperBound", 360.0, "--", { 360, 360 } },
        HeadingCase { "quarterTurns", 90.0, "+++++-", { -90, -180, -270, -360, -90, 0 } },
        // "-" tests only the upper bound: from -360 it goes to -270, not beyond.
        HeadingCase {
            "oneSided", 90.0, "++++-----", { -90, -180, -270, -360, -270, -180, -90, 0, 90 } },
        HeadingCase { "digitsKeepHeading", 45.0, "-5-", { 45, 45, 90 } }),
    [](const auto& row) { return std::string(row.param.name); });

struct SchemeCase {
    const char* name;
    Colour draw;
    Colour back;
    std::vector<Colour> lineColours; // of "F0F5F"
};

class TurtleScheme : public ::testing::TestWithParam<SchemeCase> { };

TEST_P(TurtleScheme, ColourModeOnlyWhenSchemeColoursAreEqual)
{
    const SchemeCase& c = GetParam();
    RecordingSurface surface;
    Turtle turtle(surface, { { 0, 0 }, 10, 90.0, c.draw, c.back });
    turtle.Walk("F0F5F");
    std::vector<Colour> colours;
    for (const Stroke& stroke : surface.strokes)
        if (stroke.drawn)
            colours.push_back(stroke.colour);
    EXPECT_EQ(colours, c.lineColours);
    EXPECT_EQ(turtle.PenColour(), c.lineColours.back());
}

INSTANTIATE_TEST_SUITE_P(Schemes, TurtleScheme,
    ::testing::Values(SchemeCase { "blackOnWhite", kBlack, kWhite, { kBlack, kBlack, kBlack } },
        SchemeCase { "whiteOnBlack", kWhite, kBlack, { kWhite, kWhite, kWhite } },
        SchemeCase { "greenOnBlack", kLime, kBlack, { kLime, kLime, kLime } },
        SchemeCase { "coloredOnBlack", kBlack, kBlack, { kLime, kRed, ColourPalette[5] } },
        SchemeCase { "equalWhite", kWhite, kWhite, { kLime, kRed, ColourPalette[5] } }),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ColourPalette, CodesSelectTheTenColours)
{
    const std::array<Colour, 10> expected { 0x0000FF, 0x00A5FF, 0x00FFFF, 0x00FF00, 0xFFFF00,
        0xFF0000, 0xDB7093, 0xFF00FF, 0xB469FF, 0xFFFFFF };
    EXPECT_EQ(ColourPalette, expected);
    RecordingSurface surface;
    Turtle turtle(surface, { { 0, 0 }, 10, 90.0, kBlack, kBlack });
    for (char digit = '0'; digit <= '9'; ++digit) {
        turtle.Walk(digit);
        EXPECT_EQ(surface.penColour, expected[static_cast<std::size_t>(digit - '0')]) << digit;
    }
}

TEST(DrawString, JointPixelTakesLaterColourAndRunEndsAreLeftOut)
{
    // Colour mode: a lime line, then red ones; a move breaks the run.
    Bitmap bitmap(15, 3);
    DrawString(bitmap, "F0FGF", 3, 1, 1, 90.0, kBlack, kBlack);
    testing::Legend legend = testing::DefaultLegend();
    legend.push_back({ kRed, 'r' });
    EXPECT_EQ(testing::AsciiArt(bitmap, legend),
        "+++++++++++++++\n"
        "+ooorrr...rrr.+\n"
        "+++++++++++++++\n");
}

TEST(DrawString, StartOutsideTheSurfaceIsClipped)
{
    Bitmap bitmap(6, 4);
    DrawString(bitmap, "FF", 3, -3, 2, 90.0, kWhite, kBlack);
    EXPECT_EQ(testing::AsciiArt(bitmap),
        "++++++\n"
        "+....+\n"
        "###..+\n"
        "++++++\n");
}

TEST(Turtle, FarWalkKeepsExactPosition)
{
    // Four steps of 2^31 - 1 pixels: far beyond the 32-bit range, and back.
    RecordingSurface surface;
    Turtle turtle(surface, { { 5, 7 }, 2147483647, 180.0, kBlack, kWhite });
    turtle.Walk("FFFF");
    EXPECT_EQ(turtle.Position(), (Point { 5 + 4 * 2147483647LL, 7 }));
    turtle.Walk("-FFFF");
    EXPECT_EQ(turtle.Position(), (Point { 5, 7 }));
    EXPECT_FALSE(turtle.Stopped());
}

TEST(Turtle, StepBeyondTwoToTheSixtyTwoStopsTheWalk)
{
    // Doubles are 512 apart just below 2^62 and 1024 apart above: the first step ends on
    // 2^62 itself, the second would pass it.
    constexpr std::int64_t kLimit = std::int64_t { 1 } << 62;
    RecordingSurface surface;
    Turtle turtle(surface, { { kLimit - 1024, 0 }, 1000, 90.0, kBlack, kBlack });
    surface.strokes.clear();
    turtle.Walk("F");
    EXPECT_FALSE(turtle.Stopped());
    EXPECT_EQ(turtle.Position(), (Point { kLimit, 0 }));
    turtle.Walk("F0F+F-GF");
    EXPECT_TRUE(turtle.Stopped());
    EXPECT_EQ(turtle.Position(), (Point { kLimit, 0 }));
    EXPECT_EQ(surface.strokes.size(), 1u);
}

// The walk by the formula alone, cosine and sine at every step.
std::vector<Point> ReferenceWalk(
    std::string_view symbols, Point start, std::int32_t displacement, double angle)
{
    std::vector<Point> points;
    double heading = 0.0;
    std::int64_t x = start.x;
    std::int64_t y = start.y;
    for (const char symbol : symbols) {
        if (symbol == '+') {
            heading -= angle;
            if (heading < -360.0)
                heading += 360.0;
        } else if (symbol == '-') {
            heading += angle;
            if (heading > 360.0)
                heading -= 360.0;
        } else if (symbol == 'F' || symbol == 'G') {
            const double r = heading / 360.0 * 2.0 * 3.141592653589793;
            x = static_cast<std::int64_t>(std::nearbyint(
                std::cos(r) * static_cast<double>(displacement) + static_cast<double>(x)));
            y = static_cast<std::int64_t>(std::nearbyint(
                static_cast<double>(y) - std::sin(r) * static_cast<double>(displacement)));
            points.push_back({ x, y });
        }
    }
    return points;
}

TEST(Turtle, CachedHeadingsGiveTheFormulasPoints)
{
    // Angles whose headings repeat exactly, drift in floating point, or grow without bound
    // (more heading values than the cache holds); near the corner, around 2^50 pixels from
    // it where the position changes its form, and beyond 2^53 where doubles are 2 apart.
    constexpr std::int64_t k50 = std::int64_t { 1 } << 50;
    constexpr std::int64_t k53 = std::int64_t { 1 } << 53;
    const std::vector<Point> starts { { 0, 0 }, { k50 - 30, 20 - k50 }, { k53 + 4096, -7 } };
    std::mt19937 random(20240611);
    for (const Point start : starts) {
        for (const double angle : { 90.0, 60.0, 0.1, 7.3, 1000.5, 137.50776405003785 }) {
            std::string symbols;
            std::uniform_int_distribution<int> pick(0, 3);
            for (int i = 0; i < 20000; ++i)
                symbols += "FG+-"[pick(random)];
            RecordingSurface surface;
            Turtle turtle(surface, { start, 7, angle, kBlack, kWhite });
            surface.strokes.clear();
            turtle.Walk(symbols);
            std::vector<Point> points;
            for (const Stroke& stroke : surface.strokes)
                points.push_back(stroke.to);
            EXPECT_EQ(points, ReferenceWalk(symbols, start, 7, angle))
                << angle << " from " << start.x << ", " << start.y;
        }
    }
}

} // namespace
} // namespace ramivex

// Colours of explore views: the palettes, colour names, and lines coloured along the path and
// by branch depth against the full walk and, deep down, against the curve's closed form.

#include "engine/explore_view.h"
#include "engine/testing/path_reference.h"
#include "engine/view_colours.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace ramivex {
namespace {

constexpr Colour Rgb(std::uint32_t red, std::uint32_t green, std::uint32_t blue)
{
    return red | green << 8 | blue << 16;
}

TRules Rules(std::initializer_list<std::pair<const char*, const char*>> rules)
{
    TRules result;
    for (const auto& [variable, transformation] : rules)
        result.push_back({ std::string("\"") + transformation + "\"", variable, transformation });
    return result;
}

struct PaletteCase {
    const char* name;
    ViewColours colours;
    long double position;
    Colour expected;
};

TEST(PaletteColour, RunsThroughItsColours)
{
    const Colour red = Rgb(255, 0, 0);
    const Colour first = Rgb(10, 20, 30);
    const ViewColours viridis {};
    const ViewColours rainbow { .palette = PaletteName::Rainbow };
    const ViewColours rainbows { .palette = PaletteName::Rainbow, .cycles = 3 };
    const ViewColours fade { .palette = PaletteName::Fade, .fadeTo = Rgb(210, 120, 30) };
    const ViewColours fades { .palette = PaletteName::Fade, .cycles = 2, .fadeTo = kWhite };
    const ViewColours viridisTwice { .cycles = 2 };
    const PaletteCase cases[] = {
        { "viridis at 0", viridis, 0, Rgb(0x44, 0x01, 0x54) },
        { "viridis at 1", viridis, 1, Rgb(0xFD, 0xE7, 0x25) },
        { "viridis at a ninth", viridis, 1.0L / 9, Rgb(0x48, 0x28, 0x78) },
        { "viridis below 0", viridis, -3, Rgb(0x44, 0x01, 0x54) },
        { "viridis beyond 1", viridis, 7, Rgb(0xFD, 0xE7, 0x25) },
        { "viridis twice: back at 1", viridisTwice, 1, Rgb(0x44, 0x01, 0x54) },
        { "viridis twice: turns at a half", viridisTwice, 0.5L, Rgb(0xFD, 0xE7, 0x25) },
        { "rainbow at 0", rainbow, 0, red },
        { "rainbow at a third", rainbow, 1.0L / 3, kLime },
        { "rainbow at two thirds", rainbow, 2.0L / 3, Rgb(0, 0, 255) },
        { "rainbow at a sixth", rainbow, 1.0L / 6, Rgb(255, 255, 0) },
        { "rainbow round at 1", rainbow, 1, red },
        { "three rainbows: red at a third", rainbows, 1.0L / 3, red },
        { "three rainbows: lime at a ninth", rainbows, 1.0L / 9, kLime },
        { "fade from the scheme's colour", fade, 0, first },
        { "fade to the second", fade, 1, Rgb(210, 120, 30) },
        { "fade halfway", fade, 0.5L, Rgb(110, 70, 30) },
        { "fade there and back", fades, 1, first },
        { "fade there at a half", fades, 0.5L, kWhite },
    };
    for (const PaletteCase& row : cases)
        EXPECT_EQ(PaletteColour(row.colours, first, row.position), row.expected) << row.name;
}

TEST(ColourFromText, ReadsHexAndNames)
{
    const std::pair<const char*, std::optional<Colour>> cases[] = {
        { "#ff8800", Rgb(255, 136, 0) },
        { "#FF8800", Rgb(255, 136, 0) },
        { "#000000", kBlack },
        { "white", kWhite },
        { "Black", kBlack },
        { "RED", Rgb(255, 0, 0) },
        { "gray", Rgb(128, 128, 128) },
        { "grey", Rgb(128, 128, 128) },
        { "#ff880", std::nullopt },
        { "#ff88001", std::nullopt },
        { "#gg8800", std::nullopt },
        { "ff8800", std::nullopt },
        { "", std::nullopt },
        { "reddish", std::nullopt },
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ColourFromText(text), expected) << '"' << text << '"';
    EXPECT_EQ(PaletteFromText("Rainbow"), PaletteName::Rainbow);
    EXPECT_EQ(PaletteFromText("viridis"), PaletteName::Viridis);
    EXPECT_EQ(PaletteFromText("fade"), PaletteName::Fade);
    EXPECT_EQ(PaletteFromText("jet"), std::nullopt);
}

struct ViewLine {
    double x1, y1, x2, y2;
    Colour colour;
};

class RecordingSink final : public VectorSink {
public:
    void Line(double x1, double y1, double x2, double y2, Colour colour) override
    {
        lines.push_back({ x1, y1, x2, y2, colour });
    }

    std::vector<ViewLine> lines;
};

struct ColouredCase {
    const char* name;
    FractalJob job;
};

std::vector<ColouredCase> ColouredCases()
{
    std::vector<ColouredCase> cases {
        { "koch", { 0, 0, 0, 4, "F", Rules({ { "F", "F+F--F+F" } }), 60.0, kWhite, kBlack } },
        { "hilbert",
            { 0, 0, 0, 4, "X", Rules({ { "X", "-YF+XFX+FY-" }, { "Y", "+XF-YFY-FX+" } }), 90.0,
                kBlack, kWhite } },
        { "plant",
            { 0, 0, 0, 4, "F", Rules({ { "F", "FF-[-F+F+F]+[+F-F-F]" } }), 22.5, kWhite, kBlack } },
        { "nested axiom with colour codes",
            { 0, 0, 0, 3, "F[+F[-F1F]]2F", Rules({ { "F", "F[+F]F[-F]F" } }), 25.7, kBlack,
                kBlack } },
        { "unbalanced",
            { 0, 0, 0, 3, "F]F[F", Rules({ { "F", "F[+F]]F[" } }), 30.0, kWhite, kBlack } },
    };
    for (ColouredCase& row : cases)
        row.job.roles = SymbolRoles::Default();
    return cases;
}

// Once a step is a pixel or more long, so that no subtree is drawn as one line, the level of
// detail draws the lines of the full walk, each in its colour along the path or by depth,
// though subtrees with branches are passed over by their summaries.
TEST(ViewColours, LinesTakeTheColoursOfTheFullWalk)
{
    const ViewColours colourings[] = {
        { .by = LineColours::Path },
        { .by = LineColours::Path, .palette = PaletteName::Rainbow, .cycles = 7 },
        { .by = LineColours::Depth },
        { .by = LineColours::Depth, .palette = PaletteName::Fade },
        { .by = LineColours::Scheme },
    };
    for (const ColouredCase& row : ColouredCases())
        for (const ViewColours& colours : colourings) {
            SCOPED_TRACE(std::string(row.name) + ", by "
                + std::to_string(static_cast<int>(colours.by)) + " in "
                + std::string(PaletteText(colours.palette)));
            PathBox box;
            ASSERT_EQ(WholePathBox(row.job, box), DrawOutcome::Finished);
            ExploreView view = WholeView(box, 400, 260);
            view.scale = std::max<Coordinate>(view.scale, 2);
            std::vector<ViewLine> expected;
            ASSERT_TRUE(testing::WalkIdealPathColoured(
                row.job, colours, [&](const Vector2& from, const Vector2& to, Colour colour) {
                    const auto x = [&](Coordinate v) {
                        return static_cast<double>((v - view.origin.x) * view.scale);
                    };
                    const auto y = [&](Coordinate v) {
                        return static_cast<double>((v - view.origin.y) * view.scale);
                    };
                    if (std::max(x(from.x), x(to.x)) < -1.5
                        || std::min(x(from.x), x(to.x)) > view.width + 1.5
                        || std::max(y(from.y), y(to.y)) < -1.5
                        || std::min(y(from.y), y(to.y)) > view.height + 1.5)
                        return;
                    expected.push_back({ x(from.x), y(from.y), x(to.x), y(to.y), colour });
                }));
            for (const ViewDetail detail : { ViewDetail::Full, ViewDetail::LevelOfDetail }) {
                RecordingSink sink;
                ASSERT_EQ(
                    DrawView(sink, row.job, { .view = view, .detail = detail, .colours = colours }),
                    DrawOutcome::Finished);
                ASSERT_EQ(sink.lines.size(), expected.size());
                for (std::size_t i = 0; i < expected.size(); ++i) {
                    EXPECT_NEAR(sink.lines[i].x1, expected[i].x1, 1e-6) << "line " << i;
                    EXPECT_NEAR(sink.lines[i].y2, expected[i].y2, 1e-6) << "line " << i;
                    EXPECT_EQ(sink.lines[i].colour, expected[i].colour) << "line " << i;
                    if (HasFailure())
                        return;
                }
            }
        }
}

// The Koch curve F -> F+F--F+F at 60 degrees: line k of generation n, with the base-4 digits
// of k from the top, starts where the sub-curves before it end; a sub-curve of generation m
// spans 3^m steps at its heading, the four parts of a curve turned by 0, -60, +60 and 0
// degrees ("+" turns clockwise on screen).
Vector2 KochLineStart(std::int32_t generation, LineCount k)
{
    // The heading of each part relative to its curve's.
    static constexpr double kTurns[4] = { 0, -60, 60, 0 };
    Vector2 at;
    double heading = 0;
    LineCount power = 1;
    for (std::int32_t i = 1; i < generation; ++i)
        power *= 4;
    Coordinate span = std::pow(3.0L, generation - 1);
    for (std::int32_t level = generation; level >= 1; --level) {
        const auto digit = static_cast<int>(k / power);
        k %= power;
        for (int part = 0; part < digit; ++part) {
            const Direction d = DirectionOf(heading + kTurns[part]);
            at = { at.x + span * d.cos, at.y - span * d.sin };
        }
        heading += kTurns[digit];
        power /= 4;
        span /= 3;
    }
    return at;
}

TEST(ViewColours, KochLineStartFollowsTheWalk)
{
    const FractalJob job { 0, 0, 0, 3, "F", Rules({ { "F", "F+F--F+F" } }), 60.0, kWhite, kBlack };
    LineCount k = 0;
    testing::WalkIdealPath(job, [&](const Vector2& from, const Vector2&, int) {
        const Vector2 start = KochLineStart(3, k);
        EXPECT_NEAR(static_cast<double>(start.x), static_cast<double>(from.x), 1e-9)
            << "line " << static_cast<std::uint64_t>(k);
        EXPECT_NEAR(static_cast<double>(start.y), static_cast<double>(from.y), 1e-9)
            << "line " << static_cast<std::uint64_t>(k);
        ++k;
    });
    EXPECT_EQ(k, 64u);
}

// Views zoomed in on single lines far along the path: every subtree before them is passed
// over, and the line's colour is the palette's at its exact place k / (4^n - 1), a million
// rainbows over. At 12 iterations a line one off changes the colour; at 20 and 32 (2^64
// lines, beyond 64 bits) a place off by a subtree of a few thousand lines does.
TEST(ViewColours, DeepLinesAlongThePathTakeTheirExactColour)
{
    const ViewColours colours {
        .by = LineColours::Path, .palette = PaletteName::Rainbow, .cycles = kMostPaletteCycles
    };
    for (const std::int32_t generation : { 12, 20, 32 }) {
        const FractalJob job { 0, 0, 0, generation, "F", Rules({ { "F", "F+F--F+F" } }), 60.0,
            kWhite, kBlack };
        const LineCount total = LineCount { 1 } << (2 * generation);
        std::mt19937_64 random(25);
        std::vector<LineCount> places { 0, 1, total / 2, total / 3 + 1, total - 2, total - 1 };
        for (int i = 0; i < 20; ++i)
            places.push_back(random() % total);
        for (const LineCount k : places) {
            SCOPED_TRACE("line " + std::to_string(static_cast<std::uint64_t>(k)) + " of 4^"
                + std::to_string(generation));
            const Vector2 start = KochLineStart(generation, k);
            constexpr Coordinate kScale = 16;
            const ExploreView view { 64, 64, { start.x - 32 / kScale, start.y - 32 / kScale },
                kScale };
            RecordingSink sink;
            ASSERT_EQ(
                DrawView(sink, job, { .view = view, .colours = colours }), DrawOutcome::Finished);
            // Neighbouring lines start 16 pixels apart.
            const ViewLine* found = nullptr;
            for (const ViewLine& line : sink.lines)
                if (std::abs(line.x1 - 32) < 0.1 && std::abs(line.y1 - 32) < 0.1)
                    found = &line;
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->colour,
                PaletteColour(colours, kWhite,
                    static_cast<long double>(k) / static_cast<long double>(total - 1)));
        }
    }
}

// Coloured views count the generation's lines first; where its subtrees are unbalanced that
// count walks every symbol, and a cancel stops it as it stops the drawing.
TEST(ViewColours, CancelStopsTheCountOfTheLines)
{
    const FractalJob job { 0, 0, 0, 40, "F", Rules({ { "F", "F]F+" } }), 90.0, kWhite, kBlack };
    for (const LineColours by : { LineColours::Path, LineColours::Depth }) {
        RecordingSink sink;
        int asked = 0;
        EXPECT_EQ(DrawView(sink, job,
                      { .view = { 100, 100, {}, 1 },
                          .progress =
                              [&asked](std::uint64_t) {
                                  ++asked;
                                  return false;
                              },
                          .colours = { .by = by } }),
            DrawOutcome::Cancelled);
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(sink.lines.empty());
    }
}

} // namespace
} // namespace ramivex

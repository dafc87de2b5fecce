// Coverage of the pieces of a view: samples of lines one pixel wide, blended into pixels.

#include "engine/explore/sample_bits.h"
#include "engine/piece_mask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ramivex {
namespace {

// A line along the middle of a pixel row covers that row and nothing above or below it.
TEST(PieceMask, LineAlongARowCoversThatRow)
{
    std::vector<std::uint32_t> pixels(8 * 5, 0xFFFFFFFFu);
    PieceMask mask(pixels.data(), 8, 5, 8);
    mask.Line(1.0, 2.5, 7.0, 2.5, kBlack);
    EXPECT_TRUE(mask.Pending());
    mask.Flush();
    EXPECT_FALSE(mask.Pending());
    for (std::size_t x = 2; x < 6; ++x) {
        EXPECT_EQ(pixels[2 * 8 + x], 0xFF000000u) << x;
        EXPECT_EQ(pixels[1 * 8 + x], 0xFFFFFFFFu) << x;
        EXPECT_EQ(pixels[3 * 8 + x], 0xFFFFFFFFu) << x;
    }
}

// A line far longer than the picture costs what it covers: one that crosses it from a
// million million pixels away on either side covers the row it runs along as a short one
// does, and one that passes beside the picture covers nothing.
TEST(PieceMask, LongLinesCoverOnlyWhatTheyCross)
{
    std::vector<std::uint32_t> pixels(8 * 5, 0xFFFFFFFFu);
    PieceMask mask(pixels.data(), 8, 5, 8);
    mask.Line(-1e12, 2.5, 1e12, 2.5, kBlack);
    mask.Line(-1e15, -1e15, 1e15, -1e15 + 3, kBlack);
    mask.Flush();
    for (std::size_t x = 0; x < 8; ++x) {
        EXPECT_EQ(pixels[2 * 8 + x], 0xFF000000u) << x;
        for (const std::size_t y : { 0u, 1u, 3u, 4u })
            EXPECT_EQ(pixels[y * 8 + x], 0xFFFFFFFFu) << x << " " << y;
    }
}

// A dot covers about a disc half a pixel across; a later colour covers an earlier one.
TEST(PieceMask, DotCoversADiscAndLaterColoursCover)
{
    std::vector<std::uint32_t> pixels(4 * 4, 0xFF000000u);
    PieceMask mask(pixels.data(), 4, 4, 4);
    mask.Line(1.5, 1.5, 1.5, 1.5, kWhite);
    mask.Flush();
    const int shade = static_cast<int>(pixels[1 * 4 + 1] & 0xFF);
    EXPECT_NEAR(shade, 255 * 3.14159 / 4, 12);
    mask.Line(1.5, 1.5, 1.5, 1.5, kWhite);
    mask.Line(1.5, 1.5, 1.5, 1.5, 0x0000FF); // red
    mask.Flush();
    EXPECT_GT(pixels[1 * 4 + 1] >> 16 & 0xFF, 200u);
    EXPECT_LT(pixels[1 * 4 + 1] & 0xFF, 60u);
}

// A stamp ors a footprint in at a sample offset; what falls outside is dropped.
TEST(PieceMask, StampsFootprintsAndClipsThem)
{
    SampleBits footprint(16, 16);
    footprint.Line(8, 8, 8, 8, [](int, int) {});
    std::vector<std::uint32_t> pixels(3 * 3, 0xFFFFFFFFu);
    PieceMask mask(pixels.data(), 3, 3, 3);
    mask.Stamp(footprint, 4, 4, kBlack); // the dot at sample (12, 12): the centre pixel
    mask.Stamp(footprint, -40, -40, kBlack);
    mask.Stamp(footprint, 100, 3, kBlack);
    mask.Flush();
    EXPECT_LT(pixels[4] & 0xFF, 100u);
    for (const int corner : { 0, 2, 6, 8 })
        EXPECT_EQ(pixels[static_cast<std::size_t>(corner)], 0xFFFFFFFFu) << corner;
}

// A stamp where ink of its colour covers every sample already adds nothing, and is passed
// over; everywhere else it inks as ever: beside the covered part, in another colour, and over
// pixels whose cover was blended in (and cleared) before.
TEST(PieceMask, StampsOverCoveredSamplesInkOnlyWhereTheyAdd)
{
    SampleBits dot(16, 16);
    dot.Line(8, 8, 8, 8, [](int, int) {});
    const Colour red = 0x0000FF;

    struct Case {
        const char* name;
        double coveredBelow; // pixel rows above this are covered, in black
        bool flushFirst; // the cover blended into white pixels before the stamp
        Colour colour;
        bool inks; // the stamp at pixel (5, 2) shows
    };

    const Case cases[] = {
        { "covered", 4, false, kBlack, false },
        { "beside the cover", 2, false, kBlack, true },
        { "another colour", 4, false, red, true },
        { "cover blended before", 4, true, kBlack, true },
    };
    for (const Case& test : cases) {
        std::vector<std::uint32_t> pixels(16 * 4, 0xFFFFFFFFu);
        PieceMask mask(pixels.data(), 16, 4, 16);
        for (double y = 0.5; y < test.coveredBelow; y += 1)
            mask.Line(-2, y, 18, y, kBlack);
        if (test.flushFirst) {
            mask.Stamp(dot, 44 - 8, 20 - 8, kBlack); // over the cover: passed over
            mask.Flush();
            std::fill(pixels.begin(), pixels.end(), 0xFFFFFFFFu);
        }
        const std::vector<std::uint32_t> without = [&] {
            std::vector<std::uint32_t> copy = pixels;
            PieceMask twin(copy.data(), 16, 4, 16);
            for (double y = 0.5; !test.flushFirst && y < test.coveredBelow; y += 1)
                twin.Line(-2, y, 18, y, kBlack);
            twin.Flush();
            return copy;
        }();
        // The dot's centre at sample (44, 20): the middle of pixel (5, 2).
        mask.Stamp(dot, 44 - 8, 20 - 8, test.colour);
        mask.Flush();
        EXPECT_EQ(pixels[2 * 16 + 5] != without[2 * 16 + 5], test.inks) << test.name;
        for (const std::size_t other : { 0u, 15u, 3u * 16 + 15 })
            EXPECT_EQ(pixels[other], without[other]) << test.name << " " << other;
    }
}

// The whole samples a stretch of a row runs between, from -1 up, are those std::ceil and
// std::floor give, at whole values and a hair either side of them.
TEST(PieceMask, StretchEdgesRoundAsCeilAndFloor)
{
    for (const double value : { -1.0, std::nextafter(-1.0, 0.0), -0.5, -1e-300, -0.0, 0.0, 1e-300,
             0.5, 1.0, std::nextafter(1.0, 0.0), std::nextafter(1.0, 2.0), 63.999999, 64.0, 65535.5,
             2147483646.5 }) {
        EXPECT_EQ(detail::Ceiling(value), static_cast<int>(std::ceil(value))) << value;
        EXPECT_EQ(detail::Floor(value), static_cast<int>(std::floor(value))) << value;
    }
}

// A wide line over ink that covers its middle but not all its width inks beyond the cover, as
// it does with nothing under it.
TEST(PieceMask, WideLinesOverCoverInkTheirWholeWidth)
{
    const auto draw = [](bool covered) {
        std::vector<std::uint32_t> pixels(16 * 8, 0xFFFFFFFFu);
        PieceMask mask(pixels.data(), 16, 8, 16);
        for (double y = 1.5; covered && y < 5; y += 1)
            mask.Line(-2, y, 18, y, kBlack);
        mask.Line(3, 3.0, 12, 3.0, kBlack, 6); // from y 0 to 6
        mask.Flush();
        return pixels;
    };
    const std::vector<std::uint32_t> alone = draw(false);
    const std::vector<std::uint32_t> over = draw(true);
    for (const std::size_t y : { 0u, 5u })
        for (const std::size_t x : { 5u, 8u }) {
            EXPECT_NE(alone[y * 16 + x], 0xFFFFFFFFu) << x << " " << y;
            EXPECT_EQ(over[y * 16 + x], alone[y * 16 + x]) << x << " " << y;
        }
}

// A footprint trimmed to its set samples, ored back where it came from, is the footprint; a
// plane without samples trims to nothing.
TEST(PieceMask, TrimmedFootprintHoldsEverySample)
{
    SampleBits footprint(150, 40);
    footprint.Line(70, 9, 131, 30, [](int, int) {});
    int left = -1;
    int top = -1;
    const SampleBits trimmed = footprint.Trimmed(left, top);
    EXPECT_EQ(left, 70 - 4);
    EXPECT_EQ(top, 9 - 4);
    EXPECT_EQ(trimmed.Columns(), 131 + 4 - left);
    EXPECT_EQ(trimmed.Rows(), 30 + 4 - top);
    SampleBits back(150, 40);
    back.Or(trimmed, left, top, [](int, int) {});
    for (int row = 0; row < footprint.Rows(); ++row)
        for (int word = 0; word < footprint.WordsPerRow(); ++word)
            EXPECT_EQ(back.Word(row, word), footprint.Word(row, word)) << row << " " << word;
    EXPECT_EQ(SampleBits(64, 8).Trimmed(left, top).Rows(), 0);
}

// A disc is covered where every sample centre within it is set, and only there: inside a
// thick band of lines (across a word's edge too) and outside the plane, not where it reaches
// one sample past the band or into a hole.
TEST(PieceMask, CoversOnlyDiscsWhoseEverySampleIsSet)
{
    SampleBits bits(200, 60);
    // Rows 10 to 50 set from column 20 to 180: lines 4 samples from the edges, 2 apart.
    for (double y = 14; y <= 46; y += 2)
        bits.Line(24, y, 176, y, [](int, int) {});

    const struct {
        double x, y, radius;
        bool covered;
    } rows[] = {
        { 100, 30, 10, true },
        { 64, 30, 19.5, true }, // across the edge of the first word
        { 100, 30, 21, false }, // reaches rows 9 and 50
        { 21.5, 30, 1.5, true },
        { 20.5, 30, 1.5, false }, // reaches column 19
        { 100, -50, 30, true }, // wholly above the plane: nothing there to set
        { 190, 5, 3, false },
    };

    for (const auto& row : rows)
        EXPECT_EQ(bits.Covers(row.x, row.y, row.radius), row.covered)
            << row.x << ", " << row.y << " radius " << row.radius;
}

} // namespace
} // namespace ramivex

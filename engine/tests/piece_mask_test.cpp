// Coverage of the pieces of a view: samples of lines one pixel wide, blended into pixels.

#include "engine/explore/sample_bits.h"
#include "engine/piece_mask.h"

#include <gtest/gtest.h>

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
// one sample past the band or into a hole; the held pieces cover only in their own colour.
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
    std::vector<std::uint32_t> pixels(20 * 8, 0xFFFFFFFFu);
    PieceMask mask(pixels.data(), 20, 8, 20);
    for (double y = 2; y <= 6; y += 0.25)
        mask.Line(2, y, 18, y, kBlack);
    EXPECT_TRUE(mask.Covers(10, 4, 2, kBlack));
    EXPECT_FALSE(mask.Covers(10, 4, 2, kWhite));
    EXPECT_FALSE(mask.Covers(10, 4, 3, kBlack));
    mask.Flush();
    EXPECT_FALSE(mask.Covers(10, 4, 2, kBlack)); // drawn into the pixels: nothing held
}

} // namespace
} // namespace ramivex

#include "codec/png_writer.h"
#include "codec/testing/decoded_png.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <png.h>
#include <string>
#include <vector>

namespace ramivex {
namespace {

using testing::DecodePng;

TEST(EncodePng, DecodesToTheBitmapsPixels)
{
    Bitmap bitmap(3, 2);
    bitmap.SetPixel(0, 0, 0x0000FF); // red
    bitmap.SetPixel(1, 0, 0x00FF00); // lime
    bitmap.SetPixel(2, 0, 0xFF0000); // blue
    bitmap.SetPixel(0, 1, 0xDB7093); // medium purple 9370DB
    bitmap.SetPixel(1, 1, 0xFFFFFF);
    // (2, 1) stays black.

    const auto decoded = DecodePng(EncodePng(bitmap));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->bitmap.Width(), 3);
    EXPECT_EQ(decoded->bitmap.Height(), 2);
    EXPECT_EQ(decoded->fileFormat, static_cast<png_uint_32>(PNG_FORMAT_RGB));
    // Red, green and blue bytes as the file holds them, row by row.
    const std::vector<std::uint8_t> expected = {
        0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF, //
        0x93, 0x70, 0xDB, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, //
    };
    std::vector<std::uint8_t> rgb;
    for (const Colour colour : decoded->bitmap.Pixels())
        rgb.insert(rgb.end(), { RedOf(colour), GreenOf(colour), BlueOf(colour) });
    EXPECT_EQ(rgb, expected);
}

TEST(EncodePng, LargeBitmapRoundTrips)
{
    Bitmap bitmap(1000, 650);
    for (int y = 0; y < bitmap.Height(); ++y) {
        for (int x = 0; x < bitmap.Width(); ++x)
            bitmap.SetPixel(x, y, static_cast<Colour>((x * 7919 + y * 104729) & 0xFFFFFF));
    }
    const auto decoded = DecodePng(EncodePng(bitmap));
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->bitmap.Pixels().size(), 1000u * 650u);
    for (std::size_t i = 0; i < bitmap.Pixels().size(); ++i)
        ASSERT_EQ(decoded->bitmap.Pixels()[i], bitmap.Pixels()[i]) << i;
}

TEST(EncodePng, EmptyBitmapGivesNoImage)
{
    EXPECT_EQ(EncodePng(Bitmap(0, 5)), "");
}

} // namespace
} // namespace ramivex

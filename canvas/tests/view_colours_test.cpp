// Explore views in colours along the path and by branch depth against the full walk, and
// pictures on a chosen background or none: transparent PNG, SVG and PDF without a rectangle.

#include "canvas/testing/picture_difference.h"
#include "canvas/view_picture.h"
#include "codec/testing/inflated.h"

#include <gtest/gtest.h>

#include <png.h>
#include <sstream>
#include <string>
#include <vector>

namespace ramivex {
namespace {

TRules Rules(std::initializer_list<std::pair<const char*, const char*>> rules)
{
    TRules result;
    for (const auto& [variable, transformation] : rules)
        result.push_back({ std::string("\"") + transformation + "\"", variable, transformation });
    return result;
}

ExploreView Whole(const FractalJob& job, int width, int height)
{
    PathBox box;
    EXPECT_EQ(WholePathBox(job, box), DrawOutcome::Finished);
    return WholeView(box, width, height);
}

const FractalJob kKoch { 0, 0, 0, 5, "F", Rules({ { "F", "F+F--F+F" } }), 60.0, kBlack, kWhite };

struct ColouredJob {
    const char* name;
    FractalJob job;
};

// Small depths, where the full walk stays short, and middle ones, where subtrees are drawn as
// lines and stamped: the colours of subtrees come from their middle line (along the path) or
// from the level they start at (by depth).
TEST(ViewColours, ColouredViewsDrawAsTheFullWalk)
{
    const ColouredJob jobs[] = {
        { "koch 6", { 0, 0, 0, 6, "F", Rules({ { "F", "F+F--F+F" } }), 60.0, kWhite, kBlack } },
        { "hilbert 8",
            { 0, 0, 0, 8, "X", Rules({ { "X", "-YF+XFX+FY-" }, { "Y", "+XF-YFY-FX+" } }), 90.0,
                kBlack, kWhite } },
        { "dragon 16",
            { 0, 0, 0, 16, "FX", Rules({ { "X", "X+YF+" }, { "Y", "-FX-Y" } }), 90.0, kWhite,
                kBlack } },
        { "plant 6",
            { 0, 0, 0, 6, "X", Rules({ { "X", "F+[[X]-X]-F[-FX]+X" }, { "F", "FF" } }), 25.0,
                kWhite, kBlack } },
        { "bush 4",
            { 0, 0, 0, 4, "F", Rules({ { "F", "FF-[-F+F+F]+[+F-F-F]" } }), 22.5, kBlack, kWhite } },
    };
    const ViewColours colourings[] = {
        { .by = LineColours::Path },
        { .by = LineColours::Path, .palette = PaletteName::Rainbow, .cycles = 5 },
        { .by = LineColours::Depth },
        { .by = LineColours::Depth, .palette = PaletteName::Rainbow },
        { .by = LineColours::Path, .palette = PaletteName::Fade, .fadeTo = 0x00A5FF },
    };
    for (const ColouredJob& row : jobs)
        for (const ViewColours& colours : colourings) {
            SCOPED_TRACE(std::string(row.name) + " by "
                + std::to_string(static_cast<int>(colours.by)) + " in "
                + std::string(PaletteText(colours.palette)));
            const ExploreView whole = Whole(row.job, 400, 260);
            for (const ExploreView& view : { whole, ZoomedView(whole, 3, 0.4, 0.6) }) {
                testing::ColourDifference apart;
                const testing::PictureDifference difference = testing::LevelOfDetailAgainstFullWalk(
                    row.job, view, Smoothing::Antialiased, 0, colours, &apart);
                EXPECT_LE(difference.differingShare, 0.005)
                    << difference.differing << " pixels differ";
                EXPECT_EQ(difference.outOfPlace, 0u);
                EXPECT_LE(apart.apartShare, 0.01)
                    << apart.apart << " of " << apart.inkedInBoth << " pixels in other colours";
                EXPECT_GT(apart.inkedInBoth, 100u);
            }
            if (HasFailure())
                return;
        }
}

// Plants deep enough that their small subtrees are stamped: by depth each level of a
// subtree is stamped in its own colour, along the path a subtree is stamped only where its
// lines span little of the palette; both draw as the full walk does.
TEST(ViewColours, StampedSubtreesTakeTheirColours)
{
    const FractalJob plant { 0, 0, 0, 7, "X",
        Rules({ { "X", "F+[[X]-X]-F[-FX]+X" }, { "F", "FF" } }), 25.0, kWhite, kBlack };
    const FractalJob bush { 0, 0, 0, 6, "F", Rules({ { "F", "FF-[-F+F+F]+[+F-F-F]" } }), 22.5,
        kBlack, kWhite };
    const std::pair<FractalJob, int> cases[] = { { plant, 400 }, { bush, 200 } };
    for (const auto& [job, width] : cases)
        for (const ViewColours& colours : { ViewColours { .by = LineColours::Depth },
                 ViewColours { .by = LineColours::Depth, .palette = PaletteName::Rainbow },
                 ViewColours { .by = LineColours::Path } }) {
            SCOPED_TRACE(job.axiom + " by " + std::to_string(static_cast<int>(colours.by)) + " in "
                + std::string(PaletteText(colours.palette)));
            const ExploreView whole = Whole(job, width, width * 13 / 20);
            ViewImage image(whole.width, whole.height);
            ViewStatistics statistics;
            DrawViewImage(image, job,
                { .view = whole, .statistics = &statistics, .colours = colours },
                Smoothing::Antialiased);
            EXPECT_GT(statistics.subtreesStamped, 100u);
            testing::ColourDifference apart;
            const testing::PictureDifference difference = testing::LevelOfDetailAgainstFullWalk(
                job, whole, Smoothing::Antialiased, 0, colours, &apart);
            EXPECT_LE(difference.differingShare, 0.005) << difference.differing << " pixels differ";
            EXPECT_EQ(difference.outOfPlace, 0u);
            // A stamp covers each sample in the colour of the last level over it, level after
            // level, where the full walk blends run after run: where a pixel holds lines of
            // several levels their blend differs, by more where neighbouring levels differ as
            // much as a rainbow's.
            const double share
                = colours.by == LineColours::Depth && colours.palette == PaletteName::Rainbow
                ? 0.05
                : 0.01;
            EXPECT_LE(apart.apartShare, share)
                << apart.apart << " of " << apart.inkedInBoth << " pixels in other colours";
        }
}

std::string Written(PictureFormat format, const FractalJob& job, const ViewRequest& request,
    Smoothing smoothing = Smoothing::Antialiased)
{
    std::ostringstream out;
    const PictureResult result = WriteViewPicture(out, format, job, request, smoothing);
    EXPECT_EQ(result.outcome, DrawOutcome::Finished);
    EXPECT_EQ(result.error, "");
    EXPECT_TRUE(result.ink);
    return out.str();
}

// RGBA bytes of a PNG, read back by libpng.
std::vector<std::uint8_t> RgbaOf(const std::string& bytes, int& width, int& height)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return {};
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr))
        return {};
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return rgba;
}

// Without a background a PNG has an alpha channel, 0 wherever the opaque picture shows the
// background and above 0 wherever it shows ink; where a line covers a pixel whole it is
// opaque, in the line's colour.
TEST(ViewBackground, NoneGivesATransparentPng)
{
    const ExploreView view = Whole(kKoch, 300, 200);
    for (const Smoothing smoothing : { Smoothing::Antialiased, Smoothing::Aliased }) {
        const std::string png = Written(PictureFormat::Png, kKoch,
            { .view = view, .background = { ViewBackground::Kind::None } }, smoothing);
        ASSERT_GT(png.size(), 26u);
        EXPECT_EQ(png[25], 6) << "an RGBA image";
        int width = 0;
        int height = 0;
        const std::vector<std::uint8_t> rgba = RgbaOf(png, width, height);
        ASSERT_EQ(width, 300);
        ASSERT_EQ(height, 200);
        ViewImage opaque(300, 200);
        DrawViewImage(opaque, kKoch, { .view = view }, smoothing);
        std::uint64_t clear = 0;
        std::uint64_t solid = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* pixel
                    = &rgba[4 * (static_cast<std::size_t>(y) * 300 + static_cast<std::size_t>(x))];
                const std::uint32_t drawn = opaque.Pixel(x, y) & 0xFFFFFF;
                if (drawn == 0xFFFFFF) {
                    EXPECT_EQ(pixel[3], 0) << x << ", " << y;
                    ++clear;
                } else {
                    EXPECT_GT(pixel[3], 0) << x << ", " << y;
                }
                if (drawn == 0) {
                    EXPECT_EQ(pixel[3], 255) << x << ", " << y;
                    EXPECT_EQ(pixel[0] | pixel[1] | pixel[2], 0) << x << ", " << y;
                    ++solid;
                }
                if (HasFailure())
                    return;
            }
        EXPECT_GT(clear, 30000u);
        EXPECT_GT(solid, 100u);
    }
}

// A chosen background fills the picture where nothing is drawn, in every format.
TEST(ViewBackground, ChosenColourFillsThePicture)
{
    const ExploreView view = Whole(kKoch, 300, 200);
    const ViewRequest request { .view = view,
        .background = { ViewBackground::Kind::Chosen, 0x3366FF } }; // #ff6633
    int width = 0;
    int height = 0;
    const std::vector<std::uint8_t> rgba
        = RgbaOf(Written(PictureFormat::Png, kKoch, request), width, height);
    ASSERT_EQ(rgba.size(), 300u * 200u * 4u);
    EXPECT_EQ(std::vector<std::uint8_t>(rgba.begin(), rgba.begin() + 4),
        (std::vector<std::uint8_t> { 0xFF, 0x66, 0x33, 0xFF }));
    EXPECT_NE(Written(PictureFormat::Svg, kKoch, request)
                  .find("<rect width=\"300\" height=\"200\" fill=\"#ff6633\"/>"),
        std::string::npos);
    const std::string pdf = Written(PictureFormat::Pdf, kKoch, request);
    const std::size_t begin = pdf.find("stream\n") + 7;
    const std::string content
        = testing::Inflated(pdf.substr(begin, pdf.find("\nendstream") - begin));
    EXPECT_NE(content.find("1 0.4 0.2 rg\n0 0 300 200 re f\n"), std::string::npos)
        << content.substr(0, 80);
}

// Without a background an SVG holds no rectangle and a PDF page fills none: the lines alone.
TEST(ViewBackground, NoneLeavesDocumentsWithoutARectangle)
{
    const ExploreView view = Whole(kKoch, 300, 200);
    const ViewRequest plain { .view = view };
    const ViewRequest bare { .view = view, .background = { ViewBackground::Kind::None } };
    const std::string svg = Written(PictureFormat::Svg, kKoch, bare);
    EXPECT_EQ(svg.find("<rect"), std::string::npos);
    EXPECT_NE(svg.find("<path"), std::string::npos);
    EXPECT_NE(Written(PictureFormat::Svg, kKoch, plain).find("<rect"), std::string::npos);
    const auto content = [](const std::string& pdf) {
        const std::size_t begin = pdf.find("stream\n") + 7;
        return testing::Inflated(pdf.substr(begin, pdf.find("\nendstream") - begin));
    };
    const std::string without = content(Written(PictureFormat::Pdf, kKoch, bare));
    const std::string with = content(Written(PictureFormat::Pdf, kKoch, plain));
    EXPECT_EQ(without.find(" re f"), std::string::npos);
    EXPECT_EQ(without.find(" rg"), std::string::npos) << "no fill colour";
    // The rest of the page is the same: only the filled rectangle is left out.
    const std::string fill = "1 1 1 rg\n0 0 300 200 re f\n";
    const std::size_t at = with.find(fill);
    ASSERT_NE(at, std::string::npos);
    EXPECT_TRUE(with.substr(0, at) + with.substr(at + fill.size()) == without);
}

} // namespace
} // namespace ramivex

// SVG and PDF documents of views: read back and stroked, they show what the view hands
// over, one path per colour run; and they say what they are.

#include "canvas/view_vector.h"
#include "codec/definition_file.h"
#include "codec/file_access.h"
#include "codec/testing/inflated.h"
#include "engine/definition_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cairo.h>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace ramivex {
namespace {

namespace fs = std::filesystem;

using Subpath = std::vector<std::pair<double, double>>;

Colour Rgb(unsigned long red, unsigned long green, unsigned long blue)
{
    return static_cast<Colour>((red & 0xFF) | (green & 0xFF) << 8 | (blue & 0xFF) << 16);
}

// One stroked path: a colour, its subpaths, and the width of its lines.
struct StrokedPath {
    Colour colour = 0;
    std::vector<Subpath> subpaths;
    double width = 1;
};

// What a view hands over, as the documents should show it: each run of lines of one colour
// and width one path, a line that starts where the last ended continuing its subpath.
class RecordedLines final : public VectorSink {
public:
    void SetLineWidth(double pixels) override { width_ = pixels; }

    void Line(double x1, double y1, double x2, double y2, Colour colour) override
    {
        if (paths.empty() || paths.back().colour != colour || paths.back().width != width_)
            paths.push_back({ colour, {}, width_ });
        auto& subpaths = paths.back().subpaths;
        if (subpaths.empty() || subpaths.back().back() != std::pair { x1, y1 })
            subpaths.push_back({ { x1, y1 } });
        subpaths.back().emplace_back(x2, y2);
    }

    std::vector<StrokedPath> paths;

private:
    double width_ = 1;
};

// The paths of an SVG document as WriteViewDocument writes them: "m" and pairs of relative
// coordinates.
std::vector<StrokedPath> SvgPaths(const std::string& svg)
{
    std::vector<StrokedPath> paths;
    for (std::size_t at = svg.find("<path stroke=\"#"); at != std::string::npos;
         at = svg.find("<path stroke=\"#", at + 1)) {
        StrokedPath path;
        const unsigned long rgb = std::strtoul(svg.substr(at + 15, 6).c_str(), nullptr, 16);
        path.colour = Rgb(rgb >> 16, rgb >> 8, rgb);
        const std::size_t begin = svg.find("d=\"", at) + 3;
        if (const std::size_t width = svg.find("stroke-width=\"", at); width < begin)
            path.width = std::strtod(svg.c_str() + width + 14, nullptr);
        const std::string d = svg.substr(begin, svg.find('"', begin) - begin);
        double x = 0;
        double y = 0;
        const char* text = d.c_str();
        while (*text != '\0') {
            if (*text == 'm') {
                path.subpaths.emplace_back();
                ++text;
                continue;
            }
            char* end = nullptr;
            x += std::strtod(text, &end);
            y += std::strtod(end, &end);
            EXPECT_NE(end, text);
            if (end == text)
                break;
            path.subpaths.back().emplace_back(x, y);
            text = end;
        }
        paths.push_back(std::move(path));
    }
    return paths;
}

// The page content of a PDF document as PdfWriter writes it.
std::string PdfContent(const std::string& pdf)
{
    const std::size_t begin = pdf.find("stream\n") + 7;
    return testing::Inflated(pdf.substr(begin, pdf.find("\nendstream") - begin));
}

// The stroked paths of the content: "x y m", "x y l", "r g b RG", "w w" and "S".
std::vector<StrokedPath> PdfPaths(const std::string& content)
{
    std::vector<StrokedPath> paths;
    std::vector<double> numbers;
    Colour colour = 0;
    double width = 1;
    bool open = false;
    std::istringstream in(content);
    for (std::string token; in >> token;) {
        char* end = nullptr;
        const double value = std::strtod(token.c_str(), &end);
        if (*end == '\0') {
            numbers.push_back(value);
            continue;
        }
        const auto channel
            = [&](std::size_t i) { return static_cast<unsigned long>(numbers[i] * 255 + 0.5); };
        if (token == "RG") {
            colour = Rgb(channel(0), channel(1), channel(2));
        } else if (token == "w") {
            width = numbers[0];
        } else if (token == "m") {
            if (!open)
                paths.push_back({ colour, {}, width });
            open = true;
            paths.back().subpaths.push_back({ { numbers[0], numbers[1] } });
        } else if (token == "l") {
            paths.back().subpaths.back().emplace_back(numbers[0], numbers[1]);
        } else if (token == "S") {
            open = false;
        }
        numbers.clear();
    }
    return paths;
}

// The paths stroked as the documents ask: their width, round ends, bevelled joins.
std::vector<std::uint32_t> Stroke(
    const std::vector<StrokedPath>& paths, int width, int height, Colour background)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cairo = cairo_create(surface);
    cairo_set_source_rgb(
        cairo, RedOf(background) / 255.0, GreenOf(background) / 255.0, BlueOf(background) / 255.0);
    cairo_paint(cairo);
    cairo_set_line_width(cairo, 1);
    cairo_set_line_cap(cairo, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cairo, CAIRO_LINE_JOIN_BEVEL);
    for (const StrokedPath& path : paths) {
        cairo_set_source_rgb(cairo, RedOf(path.colour) / 255.0, GreenOf(path.colour) / 255.0,
            BlueOf(path.colour) / 255.0);
        cairo_set_line_width(cairo, path.width);
        for (const Subpath& subpath : path.subpaths) {
            cairo_move_to(cairo, subpath.front().first, subpath.front().second);
            for (const auto& [x, y] : subpath)
                cairo_line_to(cairo, x, y);
        }
        cairo_stroke(cairo);
    }
    cairo_surface_flush(surface);
    std::vector<std::uint32_t> pixels;
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(reinterpret_cast<const std::uint32_t*>(data + y * stride)[x]);
    cairo_destroy(cairo);
    cairo_surface_destroy(surface);
    return pixels;
}

// Pixels where a channel differs by more than a quarter of its range.
std::size_t Differing(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        for (const int shift : { 0, 8, 16 })
            if (std::abs(static_cast<int>((a[i] >> shift) & 0xFF)
                    - static_cast<int>((b[i] >> shift) & 0xFF))
                > 64) {
                ++count;
                break;
            }
    return count;
}

FractalJob JobOfLines(const std::vector<std::string>& lines)
{
    AlphabetOptions options;
    options.branches = true;
    options.letters = true;
    const FractalDefinition definition = ReadDefinition(lines, options, ".");
    EXPECT_FALSE(definition.error.IsError()) << definition.error.message;
    return JobOf(definition);
}

FractalJob SampleJob(const std::string& name, int iterations)
{
    std::string bytes;
    EXPECT_TRUE(
        ReadFileBytes((fs::path(RAMIVEX_SOURCE_DIR) / "samples" / name).string(), bytes).Ok());
    std::vector<std::string> lines = DecodeDefinitionFile(bytes).lines;
    for (std::string& line : lines)
        if (iterations > 0 && line.starts_with("iterations"))
            line = "iterations = " + std::to_string(iterations);
    return JobOfLines(lines);
}

ExploreView Whole(const FractalJob& job, int width, int height)
{
    PathBox box;
    EXPECT_EQ(WholePathBox(job, box), DrawOutcome::Finished);
    return WholeView(box, width, height);
}

std::string Document(PictureFormat format, const FractalJob& job, const ExploreView& view,
    const PdfDocumentInfo& info = {}, double lineWidth = 0)
{
    std::ostringstream out;
    const PictureResult result = WriteViewDocument(
        out, format, job, { .view = view, .lineWidth = lineWidth }, Smoothing::Antialiased, info);
    EXPECT_EQ(result.outcome, DrawOutcome::Finished);
    EXPECT_EQ(result.error, "");
    return out.str();
}

struct LookCase {
    const char* name;
    FractalJob job;
    double lineWidth = 0; // lines at their width, the first this wide
};

class ViewDocumentLook : public testing::TestWithParam<LookCase> { };

// Lines left out as repeats or as covered, and lines merged, leave the picture as the
// view's lines stroked one path per colour run: in sparse and in dense views alike.
TEST_P(ViewDocumentLook, ShowsTheLinesTheViewHandsOver)
{
    const LookCase& c = GetParam();
    const ExploreView view = Whole(c.job, 400, 260);
    RecordedLines recorded;
    ASSERT_EQ(DrawView(recorded, c.job, { .view = view, .lineWidth = c.lineWidth }),
        DrawOutcome::Finished);
    const auto expected = Stroke(recorded.paths, view.width, view.height, c.job.backColour);
    const std::string svg = Document(PictureFormat::Svg, c.job, view, {}, c.lineWidth);
    const std::string pdf = Document(PictureFormat::Pdf, c.job, view, {}, c.lineWidth);
    for (const auto& [format, paths] :
        { std::pair { "svg", SvgPaths(svg) }, std::pair { "pdf", PdfPaths(PdfContent(pdf)) } }) {
        ASSERT_FALSE(paths.empty()) << format;
        const auto written = Stroke(paths, view.width, view.height, c.job.backColour);
        // The points on the grid move edges by a few levels at most.
        EXPECT_EQ(Differing(expected, written), 0u) << format;
        // One path per run of one colour and width.
        std::size_t runs = 0;
        for (std::size_t i = 0; i < recorded.paths.size(); ++i)
            runs += i == 0 || recorded.paths[i].colour != recorded.paths[i - 1].colour
                || recorded.paths[i].width != recorded.paths[i - 1].width;
        EXPECT_EQ(paths.size(), runs) << format;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ViewDocumentLook,
    testing::Values(LookCase { "koch_snowflake", SampleJob("koch-snowflake.rvl", 0) },
        LookCase { "fractal_plant", SampleJob("fractal-plant.rvl", 0) },
        LookCase { "color_codes", SampleJob("color-codes.rvl", 0) },
        // Dense: most lines fall on ink already written.
        LookCase { "bush_at_6", SampleJob("bush.rvl", 6) },
        LookCase { "tree_at_16",
            JobOfLines({ "axiom = \"X\"", "rules = {\"X\":\"F[+X][-X]\"}", "iterations = 16",
                "angle = 20" }) },
        // Lines at their width: each width a path of its own.
        LookCase { "thinning_plant",
            JobOfLines({ "axiom = \"X\"", "rules = {\"X\":\"F[+!X]F[-!X]+!X\",", "\"F\":\"FF\"}",
                "iterations = 6", "angle = 20", "heading = 90", "width factor = 0.8" }),
            12 }),
    [](const auto& row) { return std::string(row.param.name); });

// A line the path walks again, forwards or back, is written once; a colour that follows
// another comes after it, so it covers it where they cross.
TEST(ViewDocument, RetracedLineIsWrittenOnce)
{
    const FractalJob job = JobOfLines(
        { "axiom = \"F++F++F1++F\"", "rules = {\"X\":\"X\"}", "iterations = 0", "angle = 90" });
    const ExploreView view = Whole(job, 100, 60);
    const auto paths = SvgPaths(Document(PictureFormat::Svg, job, view));
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0].colour, kLime);
    ASSERT_EQ(paths[0].subpaths.size(), 1u);
    EXPECT_EQ(paths[0].subpaths[0].size(), 2u);
    EXPECT_EQ(paths[1].colour, ColourPalette[1]);
    ASSERT_EQ(paths[1].subpaths.size(), 1u);
    EXPECT_EQ(paths[1].subpaths[0].size(), 2u);

    // Steps in one direction are one segment.
    const FractalJob straight = JobOfLines(
        { "axiom = \"FFFF\"", "rules = {\"X\":\"X\"}", "iterations = 0", "angle = 90" });
    const auto line = SvgPaths(Document(PictureFormat::Svg, straight, Whole(straight, 100, 60)));
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(line[0].subpaths, std::vector<Subpath>({ { { 10, 30 }, { 90, 30 } } }));
}

// A view's SVG is sized in pixels as the designed picture's is: unitless, with a viewBox.
// (It was sized in points, which other programs show 1.33 times larger.)
TEST(ViewDocument, SvgIsSizedInPixels)
{
    const FractalJob job = SampleJob("koch-curve.rvl", 0);
    const std::string svg = Document(PictureFormat::Svg, job, Whole(job, 300, 200));
    EXPECT_EQ(svg.substr(0, svg.find('\n', 40) + 1),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300\" height=\"200\" "
        "viewBox=\"0 0 300 200\">\n");
    // Aliased lines ask viewers for crisp edges.
    EXPECT_EQ(svg.find("crispEdges"), std::string::npos);
    std::ostringstream aliased;
    WriteViewDocument(
        aliased, PictureFormat::Svg, job, { .view = Whole(job, 300, 200) }, Smoothing::Aliased, {});
    EXPECT_NE(aliased.str().find(" shape-rendering=\"crispEdges\">"), std::string::npos);
}

struct PageCase {
    const char* name;
    PdfPaper paper;
    int width;
    int height;
    const char* mediaBox;
    const char* transform; // the content's first transform
};

class ViewDocumentPage : public testing::TestWithParam<PageCase> { };

// The page is the picture's size in points, or a sheet turned to the picture's orientation
// with the picture fitted inside 10 mm margins and centred.
TEST_P(ViewDocumentPage, FitsThePictureOnThePage)
{
    const PageCase& c = GetParam();
    const FractalJob job = SampleJob("koch-curve.rvl", 0);
    const std::string pdf = Document(
        PictureFormat::Pdf, job, Whole(job, c.width, c.height), { "koch-curve.rvl", c.paper });
    EXPECT_NE(pdf.find(c.mediaBox), std::string::npos) << pdf.substr(0, 300);
    const std::string content = PdfContent(pdf);
    EXPECT_EQ(content.substr(0, content.find(" cm\n") + 4), std::string("q\n") + c.transform);
}

INSTANTIATE_TEST_SUITE_P(Table, ViewDocumentPage,
    testing::Values(
        PageCase { "pixels", {}, 1000, 650, "/MediaBox [0 0 1000 650]", "1 0 0 -1 0 650 cm\n" },
        // (841.89 - 2 x 28.35) / 1000 = 0.7852 across, and 650 x 0.7852 = 510.4 of 595.28 down.
        PageCase { "a4_landscape", kPaperA4, 1000, 650, "/MediaBox [0 0 841.8898 595.2756]",
            "0.7852 0 0 -0.7852 28.3465 552.8268 cm\n" },
        PageCase { "letter_portrait", kPaperLetter, 300, 600, "/MediaBox [0 0 612 792]",
            "1.2255 0 0 -1.2255 122.1732 763.6535 cm\n" }),
    [](const auto& row) { return std::string(row.param.name); });

// A PDF document names its title (in UTF-16, so that any file name shows) and its creator.
TEST(ViewDocument, PdfNamesTitleAndCreator)
{
    const FractalJob job = SampleJob("koch-curve.rvl", 0);
    const std::string pdf
        = Document(PictureFormat::Pdf, job, Whole(job, 100, 60), { "k\xC3\xB6.rvl", {} });
    EXPECT_NE(pdf.find("/Title <FEFF006B00F6002E00720076006C>"), std::string::npos);
    EXPECT_NE(pdf.find("/Creator (" + std::string(PdfCreator()) + ")"), std::string::npos);
    EXPECT_TRUE(PdfCreator().starts_with("Ramivex 1."));
    // The cross-reference table finds every object.
    const std::size_t xref = std::stoul(pdf.substr(pdf.rfind("startxref\n") + 10));
    ASSERT_EQ(pdf.substr(xref, 5), "xref\n");
    for (std::size_t object = 1; object <= 6; ++object) {
        const std::size_t offset = std::stoul(pdf.substr(xref + 10 + 20 * object, 10));
        EXPECT_EQ(pdf.substr(offset, 8), std::to_string(object) + " 0 obj\n") << object;
    }
}

// The document is written as the view is walked, with a look for a stop every few thousand
// lines however seldom the walk reports: little is written between two looks, little after
// the last. A stop ends the writing.
TEST(ViewDocument, WritesBetweenLooksForAStop)
{
    constexpr std::size_t kLargestGap = 80 << 10;
    const FractalJob job = SampleJob("dragon-curve.rvl", 18);
    const ExploreView view = ZoomedView(Whole(job, 1000, 650), 3, 0.5, 0.5);
    for (const PictureFormat format : { PictureFormat::Svg, PictureFormat::Pdf }) {
        std::ostringstream out;
        std::vector<std::size_t> sizes { 0 };
        ViewRequest request { .view = view };
        request.progress = [&](std::uint64_t) {
            sizes.push_back(out.str().size());
            return true;
        };
        const PictureResult result
            = WriteViewDocument(out, format, job, request, Smoothing::Antialiased, {});
        EXPECT_EQ(result.outcome, DrawOutcome::Finished);
        sizes.push_back(out.str().size());
        std::size_t largestGap = 0;
        for (std::size_t i = 1; i < sizes.size(); ++i)
            largestGap = std::max(largestGap, sizes[i] - sizes[i - 1]);
        EXPECT_GT(sizes.back(), 2 * kLargestGap);
        EXPECT_LE(largestGap, kLargestGap) << sizes.back();

        int calls = 0;
        std::ostringstream stopped;
        request.progress = [&calls](std::uint64_t) { return ++calls < 3; };
        EXPECT_EQ(
            WriteViewDocument(stopped, format, job, request, Smoothing::Antialiased, {}).outcome,
            DrawOutcome::Cancelled);
        EXPECT_EQ(calls, 3);
        EXPECT_LT(stopped.str().size(), sizes.back() / 2);
    }
}

} // namespace
} // namespace ramivex

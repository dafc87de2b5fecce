// The renderer's lines at their width: --line-width, and the definitions that ask for widths
// with their width lines or "!".

#include "canvas/testing/png_pixels.h"
#include "cli/render_command.h"
#include "cli/tests/render_test_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace ramivex {
namespace {

namespace fs = std::filesystem;

using Lines = std::vector<std::string>;

// A plant with the lines given after its required ones; "!" thins its branches where
// `thinning`.
Lines Plant(bool thinning, const Lines& after = {})
{
    Lines lines { "origin = (499,578)", "displacement = 2", "axiom = \"X\"",
        thinning ? "rules = {\"X\":\"F[+!X]F[-!X]+!X\"," : "rules = {\"X\":\"F[+X]F[-X]+X\",",
        "\"F\":\"FF\"}", "iterations = 6", "angle = 20", "heading = 90" };
    lines.insert(lines.end(), after.begin(), after.end());
    return lines;
}

class LineWidthRender : public RenderTestFolder {
protected:
    // The pixels of the PNG picture the arguments write for the definition `lines` (pictures
    // of different definitions keep different texts).
    std::vector<std::uint32_t> Picture(const Lines& lines, const std::vector<std::string>& args)
    {
        int width = 0;
        int height = 0;
        return testing::PngPixels(Written(lines, args, "out.png"), width, height);
    }

    // The bytes the arguments write to `output` for the definition `lines`.
    std::string Written(
        const Lines& lines, std::vector<std::string> args, const std::string& output)
    {
        WriteDefinition(lines);
        fs::remove(dir_ / output);
        args.insert(args.begin(), { "--branches", "--letters" });
        args.insert(args.end(), { "-o", "{dir}/" + output, "{file}" });
        const RunResult result = Run(args);
        EXPECT_EQ(result.status, kExitOk) << result.err;
        EXPECT_EQ(result.err, "");
        std::ifstream in(dir_ / output, std::ios::binary);
        return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    }
};

struct RefusalCase {
    const char* name;
    std::string value;
};

class LineWidthRefusal : public LineWidthRender,
                         public testing::WithParamInterface<RefusalCase> { };

TEST_P(LineWidthRefusal, ExitsWithUsage)
{
    WriteDefinition(Plant(false));
    const RunResult result
        = Run({ "--branches", "--line-width", GetParam().value, "-o", "{dir}/out.png", "{file}" });
    EXPECT_EQ(result.status, kExitUsage);
    EXPECT_EQ(result.err,
        "ramivex-render: --line-width takes the first line's width in pixels of the whole view, "
        "a number above 0 and up to 1000, such as 4: "
            + GetParam().value + "\nTry 'ramivex-render --help' for more information.\n");
    EXPECT_FALSE(fs::exists(dir_ / "out.png"));
}

INSTANTIATE_TEST_SUITE_P(Table, LineWidthRefusal,
    testing::Values(RefusalCase { "zero", "0" }, RefusalCase { "negative", "-2" },
        RefusalCase { "too_wide", "1000.5" }, RefusalCase { "word", "thick" },
        RefusalCase { "empty", "" }, RefusalCase { "not_a_number", "nan" }),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(LineWidthRender, NeedsAValue)
{
    WriteDefinition(Plant(false));
    const RunResult result = Run({ "--branches", "-o", "{dir}/out.png", "{file}", "--line-width" });
    EXPECT_EQ(result.status, kExitUsage);
    EXPECT_EQ(result.err,
        "ramivex-render: option --line-width needs a value\nTry 'ramivex-render --help' for more "
        "information.\n");
}

// A definition without width lines and "!" draws thin lines unless --line-width asks; one whose
// width line, width factor line or "!" asks for widths draws them by itself, the width line's
// width being --line-width's; --line-width replaces it. The designed picture stays as designed.
TEST_F(LineWidthRender, DefinitionsAndTheOptionChooseTheWidths)
{
    const Lines plain = Plant(false);
    const std::vector<std::uint32_t> thin = Picture(plain, { "--whole" });
    ASSERT_FALSE(thin.empty());
    EXPECT_NE(Picture(plain, { "--whole", "--line-width", "4" }), thin);
    // One pixel wide in the whole view, as thin; zoomed three times it is three pixels wide.
    EXPECT_EQ(Picture(plain, { "--whole", "--line-width", "1" }), thin);
    EXPECT_NE(
        Picture(plain, { "--zoom", "3", "--line-width", "1" }), Picture(plain, { "--zoom", "3" }));
    // --line-width is a view option of its own.
    EXPECT_EQ(Picture(plain, { "--line-width", "4" }),
        Picture(plain, { "--whole", "--line-width", "4" }));

    const Lines wide = Plant(false, { "width = 4" });
    EXPECT_EQ(Picture(wide, { "--whole" }), Picture(plain, { "--whole", "--line-width", "4" }));
    EXPECT_EQ(Picture(wide, { "--whole", "--line-width", "1" }), thin);
    EXPECT_EQ(Picture(Plant(false, { "width factor = 0.5" }), { "--whole" }), thin);

    // "!" thins from the default first width, one pixel.
    const Lines thinning = Plant(true, { "width = 6" });
    const std::vector<std::uint32_t> thinned = Picture(thinning, { "--whole" });
    EXPECT_NE(thinned, Picture(wide, { "--whole", "--line-width", "6" }));
    EXPECT_EQ(Picture(Plant(true), { "--whole" }), thin);
    EXPECT_EQ(Picture(Plant(true), { "--whole", "--line-width", "6" }), thinned);
    EXPECT_NE(Picture(Plant(true, { "width factor = 0.9" }), { "--whole", "--line-width", "6" }),
        thinned);

    // The designed picture: every line one pixel wide.
    EXPECT_EQ(Picture(thinning, {}), Picture(plain, {}));

    // Documents draw the widths too.
    const std::string svg = Written(thinning, { "--whole" }, "out.svg");
    EXPECT_NE(svg.find("stroke-width=\"6\""), std::string::npos);
    EXPECT_NE(svg.find("stroke-width=\"4.2\""), std::string::npos);
    EXPECT_EQ(
        Written(plain, { "--whole" }, "out.svg").find("stroke-width=\"6\""), std::string::npos);
}

} // namespace
} // namespace ramivex

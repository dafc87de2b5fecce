#include "cli/render_arguments.h"
#include "cli/render_command.h"
#include "cli/tests/render_test_folder.h"
#include "cli/window_arguments.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace ramivex {
namespace {

namespace fs = std::filesystem;

using Lines = std::vector<std::string>;

const std::string kTryHelp = "Try 'ramivex-render --help' for more information.\n";

// A two-step hook with its own start point and step length.
const Lines kHook = { "origin = (10,20)", "displacement = 5", "axiom = \"F\"",
    "rules = {\"F\":\"F+F\"}", "iterations = 2", "angle = 90" };

std::string ReadBytes(const fs::path& path)
{
    std::ifstream stream(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(stream), {} };
}

class RenderArguments : public RenderTestFolder {
protected:
    // The names in the folder besides the definition file.
    std::set<std::string> Written() const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
            if (entry.is_regular_file() && entry.path() != file_)
                names.insert(entry.path().lexically_relative(dir_).string());
        }
        return names;
    }
};

// ---------------------------------------------------------------------------------------
// The GNU forms of the options: each row is one command line and all that it leaves.

struct FormCase {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string out; // "{usage}" for the whole usage text
    std::string err; // the first line on standard error; a usage error adds kTryHelp
    std::set<std::string> written; // the files the run leaves in the folder
};

class RenderArgumentForms : public RenderArguments,
                            public testing::WithParamInterface<FormCase> { };

TEST_P(RenderArgumentForms, RunsAsGnuToolsDo)
{
    const auto& c = GetParam();
    WriteDefinition(kHook);
    fs::create_directory(dir_ / "pictures");
    const RunResult result = Run(c.args);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, c.out == "{usage}" ? std::string(RendererUsage()) : Expand(c.out));
    std::string err = c.err.empty() ? "" : Expand(c.err) + "\n";
    if (c.status == kExitUsage)
        err += kTryHelp;
    EXPECT_EQ(result.err, err);
    EXPECT_EQ(Written(), c.written);
}

INSTANTIATE_TEST_SUITE_P(Table, RenderArgumentForms,
    testing::Values(FormCase { "short_with_value_apart", { "-o", "{dir}/a.png", "{file}" }, kExitOk,
                        "", "", { "a.png" } },
        FormCase { "short_with_value_joined", { "-o{dir}/a.png", "{file}" }, kExitOk, "", "",
            { "a.png" } },
        FormCase { "long_with_value_apart", { "--output", "{dir}/a.svg", "{file}" }, kExitOk, "",
            "", { "a.svg" } },
        FormCase { "long_with_equals", { "--output={dir}/a.png", "{file}" }, kExitOk, "", "",
            { "a.png" } },
        FormCase { "later_output_wins", { "-o", "{dir}/a.png", "--output={dir}/b.png", "{file}" },
            kExitOk, "", "", { "b.png" } },
        FormCase { "equals_for_every_value",
            { "--x0=1", "--y0=2", "--displacement=3", "--scheme=black-on-white", "--format=png",
                "--output={dir}/a.png", "{file}" },
            kExitOk, "", "", { "a.png" } },
        FormCase { "version_long", { "--version" }, kExitOk, "ramivex-render 1.0.0\n", "", {} },
        FormCase { "version_short", { "-V" }, kExitOk, "ramivex-render 1.0.0\n", "", {} },
        FormCase { "help_short", { "-h" }, kExitOk, "{usage}", "", {} },
        FormCase { "first_of_help_and_version_wins", { "-V", "--help" }, kExitOk,
            "ramivex-render 1.0.0\n", "", {} },
        FormCase { "grouped_switches", { "-hV" }, kExitOk, "{usage}", "", {} },
        FormCase { "version_despite_faults", { "--bad", "-V", "a.rvl", "b.rvl" }, kExitOk,
            "ramivex-render 1.0.0\n", "", {} },
        FormCase { "format_names_folder_pictures",
            { "--format", "svg", "-o", "{dir}/pictures/", "{file}" }, kExitOk, "", "",
            { "pictures/fractal.svg" } },
        FormCase { "folder_pictures_default_to_png", { "-o{dir}/pictures/", "{file}" }, kExitOk, "",
            "", { "pictures/fractal.png" } },
        FormCase { "format_agreeing_with_name", { "--format=svg", "-o", "{dir}/a.SVG", "{file}" },
            kExitOk, "", "", { "a.SVG" } },
        FormCase {
            "double_dash_then_dash_names", { "--check", "--", "{file}" }, kExitOk, "", "", {} },
        FormCase { "short_needs_value", { "{file}", "-o" }, kExitUsage, "",
            "ramivex-render: option -o needs a value", {} },
        FormCase { "long_needs_value", { "{file}", "--output" }, kExitUsage, "",
            "ramivex-render: option --output needs a value", {} },
        FormCase { "switch_with_value", { "--expand=yes", "{file}" }, kExitUsage, "",
            "ramivex-render: option --expand takes no value", {} },
        FormCase { "help_with_value", { "--help=foo" }, kExitUsage, "",
            "ramivex-render: option --help takes no value", {} },
        FormCase { "version_with_value", { "--version=1", "{file}" }, kExitUsage, "",
            "ramivex-render: option --version takes no value", {} },
        FormCase { "unknown_short", { "-q", "{file}" }, kExitUsage, "",
            "ramivex-render: unknown option -q", {} },
        FormCase { "unknown_long_with_value", { "--colour=red", "{file}" }, kExitUsage, "",
            "ramivex-render: unknown option --colour=red", {} },
        FormCase { "standard_output_needs_format", { "-o", "-", "{file}" }, kExitUsage, "",
            "ramivex-render: -o - needs --format png, svg or pdf", {} },
        FormCase { "standard_output_and_expand",
            { "--format", "png", "-o", "-", "--expand", "{file}" }, kExitUsage, "",
            "ramivex-render: -o - cannot be combined with --expand: both write to standard "
            "output",
            {} },
        FormCase { "unknown_format", { "--format", "gif", "-o", "-", "{file}" }, kExitUsage, "",
            "ramivex-render: unknown format gif (png, svg or pdf)", {} },
        FormCase { "format_needs_an_output", { "--format", "svg", "{file}" }, kExitUsage, "",
            "ramivex-render: --format needs -o OUT.png, OUT.svg, OUT.pdf, FOLDER/ or -", {} },
        FormCase { "format_against_name", { "--format", "svg", "-o", "{dir}/a.png", "{file}" },
            kExitUsage, "",
            "ramivex-render: --format svg does not match the output name {dir}/a.png", {} },
        FormCase { "two_files_need_a_folder", { "-o", "{dir}/a.png", "{file}", "{file}" },
            kExitUsage, "", "ramivex-render: more than one definition file: {file} and {file}",
            {} },
        FormCase { "expand_takes_one_file",
            { "--expand", "-o", "{dir}/pictures/", "{file}", "{dir}/b.rvl" }, kExitUsage, "",
            "ramivex-render: --expand cannot be combined with more than one definition file", {} },
        FormCase { "one_picture_name_twice",
            { "-o", "{dir}/pictures/", "{file}", "{dir}/pictures/../fractal.RVL" }, kExitUsage, "",
            "ramivex-render: {file} and {dir}/pictures/../fractal.RVL would both be drawn into "
            "{dir}/pictures/fractal.png",
            {} }),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(RenderArguments, UsageErrorIsOneLineAndAPointerToHelp)
{
    const RunResult result = Run({ "--frobnicate", "{file}" });
    EXPECT_EQ(result.status, kExitUsage);
    EXPECT_EQ(result.err, "ramivex-render: unknown option --frobnicate\n" + kTryHelp);
    EXPECT_EQ(result.out, "");
}

// ---------------------------------------------------------------------------------------
// Pictures on standard output are the bytes the same picture has in a file.

class RenderToStandardOutput : public RenderArguments,
                               public testing::WithParamInterface<const char*> { };

TEST_P(RenderToStandardOutput, WritesTheFileBytes)
{
    const std::string format = GetParam();
    WriteDefinition(kHook);
    const RunResult file = Run({ "-o", "{dir}/picture." + format, "{file}" });
    ASSERT_EQ(file.status, kExitOk) << file.err;
    const RunResult piped = Run({ "--format", format, "-o", "-", "{file}" });
    EXPECT_EQ(piped.status, kExitOk);
    EXPECT_EQ(piped.err, "");
    EXPECT_EQ(piped.out, ReadBytes(dir_ / ("picture." + format)));
    EXPECT_EQ(Written(), std::set<std::string> { "picture." + format });
}

INSTANTIATE_TEST_SUITE_P(Formats, RenderToStandardOutput, testing::Values("png", "svg"));

TEST_P(RenderToStandardOutput, FailedStreamIsWriteFailure)
{
    WriteDefinition(kHook);
    std::ostringstream out;
    out.setstate(std::ios::badbit);
    std::ostringstream err;
    EXPECT_EQ(
        RunRenderer({ "--format", GetParam(), "-o", "-", file_ }, out, err), kExitCannotWrite);
    EXPECT_EQ(
        err.str(), "ramivex-render: cannot write standard output: the output stream failed\n");
}

// ---------------------------------------------------------------------------------------
// A fault of the definition: one line naming the file and, where there is one, its line.

struct FaultLineCase {
    const char* name;
    Lines definition;
    std::vector<std::string> options; // the file is added last
    int status;
    std::string err; // the whole of standard error
};

class RenderFaultLine : public RenderArguments,
                        public testing::WithParamInterface<FaultLineCase> { };

TEST_P(RenderFaultLine, NamesFileAndLine)
{
    const auto& c = GetParam();
    WriteDefinition(c.definition);
    std::vector<std::string> args = c.options;
    args.push_back(file_);
    const RunResult result = Run(args);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.err, Expand(c.err));
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(Written(), std::set<std::string> {});
}

INSTANTIATE_TEST_SUITE_P(Table, RenderFaultLine,
    testing::Values(FaultLineCase { "axiom_after_comments_and_blank_lines",
                        { "# a hook", "", "axiom = F", "rules = {\"F\":\"F\"}" }, { "--check" }, 3,
                        "ramivex-render: {file}:3: Invalid fractal data: Missing or invalid axiom "
                        "definition\n" },
        FaultLineCase { "rule_on_its_third_line",
            { "axiom = \"F\"", "rules = {\"F\":\"F\",", "\"G\":\"G\",", "\"X\":\"XQ\"}",
                "iterations = 1" },
            {}, 3,
            "ramivex-render: {file}:4:7: Invalid fractal data: Invalid rules alphabet: Unknown "
            "symbol \"Q\" (Options > Alphabet > Enable all letters, or --letters, accepts it)\n" },
        FaultLineCase { "colour_code_needs_codes",
            { "axiom = \"F1F\"", "rules = {\"F\":\"F\"}", "iterations = 1" },
            { "--no-color-codes", "--check" }, 3,
            "ramivex-render: {file}:1: Invalid fractal data: Invalid axiom alphabet: Color codes "
            "not enabled\n" },
        FaultLineCase { "missing_line_at_the_end_has_no_line",
            { "axiom = \"F+F\"", "rules = {\"F\":\"F\"}", "iterations = 1", "# no angle" },
            { "--check" }, 3,
            "ramivex-render: {file}: Invalid fractal data: Missing or invalid angle\n" },
        FaultLineCase { "no_definition_has_no_line", { "# only a comment" }, {}, 2,
            "ramivex-render: {file}: Fractal error: Missing fractal definition (L-System)\n" },
        FaultLineCase { "drawing_data_has_no_line",
            { "axiom = \"F\"", "rules = {\"F\":\"F\"}", "iterations = 1" }, { "--x0", "5" }, 1,
            "ramivex-render: {file}: Invalid drawing data: Initial Y-coordinate must be between 0 "
            "and 649\n" },
        FaultLineCase { "growth_on_the_iterations_line",
            { "origin = (1,2)", "displacement = 5", "axiom = \"F\"", "rules = {\"F\":\"FF\"}",
                "iterations = 2000000000" },
            { "--check" }, 3,
            "ramivex-render: {file}:5: Invalid fractal data: Too many iterations: drawing this "
            "fractal would need more than 256 MB of memory\n" },
        FaultLineCase { "growth_on_iterations_line_before_fit",
            { "axiom = \"F\"", "rules = {\"F\":\"FF\"}", "iterations = 2000000000" },
            { "--fit", "--check" }, 3,
            "ramivex-render: {file}:3: Invalid fractal data: Too many iterations: drawing this "
            "fractal would need more than 256 MB of memory\n" },
        // Ten million saved turtles: the descent alone would fit.
        FaultLineCase { "branch_nesting_on_the_iterations_line",
            { "origin = (1,2)", "displacement = 5", "axiom = \"X\"", "rules = {\"X\":\"F[X]\"}",
                "iterations = 10000000", "angle = 90" },
            { "--branches", "-o", "{dir}/plant.png" }, 3,
            "ramivex-render: {file}:5: Invalid fractal data: Too many iterations: drawing this "
            "fractal would need more than 256 MB of memory\n" }),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(RenderArguments, FaultLineCountsLinesEndedByLineFeedAlone)
{
    WriteFile(file_, "# hook\naxiom = \"F\"\nrules = {\"F\":\"F+\"}\niterations = 2\nangle = x\n");
    const RunResult result = Run({ "--check", "{file}" });
    EXPECT_EQ(result.err,
        Expand("ramivex-render: {file}:5: Invalid fractal data: Missing or "
               "invalid angle\n"));
}

// ---------------------------------------------------------------------------------------
// Many files into one folder: each is tried, and the status is the largest of theirs.

TEST_F(RenderArguments, FolderGetsAPictureOfEveryGoodFile)
{
    WriteDefinition(kHook);
    WriteFile(dir_ / "second.rvl", ReadBytes(file_));
    fs::create_directory(dir_ / "out");
    const RunResult result
        = Run({ "--format", "svg", "-o", "{dir}/out/", "{file}", "{dir}/second.rvl" });
    EXPECT_EQ(result.status, kExitOk);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(
        Written(), (std::set<std::string> { "out/fractal.svg", "out/second.svg", "second.rvl" }));
}

TEST_F(RenderArguments, FolderRunReportsEveryFaultWithTheLargestStatus)
{
    WriteDefinition(kHook);
    WriteFile(dir_ / "range.rvl", "axiom = \"F\"\nrules = {\"F\":\"F\"}\niterations = 1\n");
    WriteFile(dir_ / "text.rvl", "axiom = \"F\"\nrules = {\"F\":\"FQ\"}\niterations = 1\n");
    fs::create_directory(dir_ / "out");
    const RunResult result = Run(
        { "-o", "{dir}/out/", "{dir}/range.rvl", "{dir}/missing.rvl", "{file}", "{dir}/text.rvl" });
    EXPECT_EQ(result.status, kExitNoInput);
    EXPECT_EQ(result.err,
        Expand("ramivex-render: {dir}/range.rvl: Invalid drawing data: Initial X-coordinate must "
               "be between 0 and 999\n"
               "ramivex-render: cannot read {dir}/missing.rvl: No such file or directory\n"
               "ramivex-render: {dir}/text.rvl:2:16: Invalid fractal data: Invalid rules "
               "alphabet: Unknown symbol \"Q\" (Options > Alphabet > Enable all letters, or "
               "--letters, accepts it)\n"));
    EXPECT_EQ(Written(), (std::set<std::string> { "out/fractal.png", "range.rvl", "text.rvl" }));
}

TEST_F(RenderArguments, MissingFolderIsReportedForEveryFile)
{
    WriteDefinition(kHook);
    const RunResult twice = Run({ "-o", "{dir}/none/deeper/", "{file}", "{dir}/other.rvl" });
    EXPECT_EQ(twice.status, kExitCannotWrite);
    EXPECT_EQ(twice.err,
        Expand("ramivex-render: cannot write {dir}/none/deeper/fractal.png: No such file or "
               "directory\n"
               "ramivex-render: cannot read {dir}/other.rvl: No such file or directory\n"));
}

// A missing output folder is made, as mkdir makes it; a missing parent is not (above).
TEST_F(RenderArguments, MissingLastFolderIsMade)
{
    WriteDefinition(kHook);
    WriteFile(dir_ / "second.rvl", ReadBytes(file_));
    const RunResult result = Run({ "-o", "{dir}/made/", "{file}", "{dir}/second.rvl" });
    EXPECT_EQ(result.status, kExitOk) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(
        Written(), (std::set<std::string> { "made/fractal.png", "made/second.png", "second.rvl" }));
}

TEST_F(RenderArguments, InterruptionStopsBeforeTheNextFile)
{
    WriteDefinition(kHook);
    fs::create_directory(dir_ / "out");
    const std::atomic<bool> interrupted { true };
    RendererEnvironment environment;
    environment.interrupted = &interrupted;
    WriteFile(dir_ / "second.rvl", ReadBytes(file_));
    const RunResult result = Run({ "-o", "{dir}/out/", "{file}", "{dir}/second.rvl" }, environment);
    EXPECT_EQ(result.status, kExitInterrupted);
    EXPECT_TRUE(result.err.ends_with("ramivex-render: interrupted\n")) << result.err;
    EXPECT_FALSE(fs::exists(dir_ / "out" / "second.png"));
}

TEST(FolderPictureName, DropsTheFoldersAndTheExtensionOfTheFile)
{
    EXPECT_EQ(FolderPictureName("out/", "a/b/koch.rvl", PictureFormat::Png), "out/koch.png");
    EXPECT_EQ(
        FolderPictureName("out/", "koch.curve.RVL", PictureFormat::Svg), "out/koch.curve.svg");
    EXPECT_EQ(FolderPictureName("/", ".hidden", PictureFormat::Png), "/.hidden.png");
    EXPECT_EQ(FolderPictureName("o/", "plain", PictureFormat::Svg), "o/plain.svg");
}

// ---------------------------------------------------------------------------------------
// The window program's own answers, before any window opens.

struct WindowCase {
    const char* name;
    std::vector<std::string> args;
    std::optional<int> status;
    std::string out; // "{usage}" for the window's usage text
};

class WindowQuery : public testing::TestWithParam<WindowCase> { };

TEST_P(WindowQuery, AnswersHelpAndVersionOnly)
{
    const auto& c = GetParam();
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(AnswerWindowQuery(c.args, out, err), c.status);
    EXPECT_EQ(out.str(), c.out == "{usage}" ? std::string(WindowUsage()) : c.out);
    EXPECT_EQ(err.str(), "");
}

INSTANTIATE_TEST_SUITE_P(Table, WindowQuery,
    testing::Values(WindowCase { "none", {}, std::nullopt, "" },
        WindowCase { "file", { "koch.rvl" }, std::nullopt, "" },
        WindowCase { "qt_options", { "-platform", "offscreen", "-reverse" }, std::nullopt, "" },
        WindowCase { "help", { "--help" }, 0, "{usage}" },
        WindowCase { "short_help_after_file", { "koch.rvl", "-h" }, 0, "{usage}" },
        WindowCase { "version", { "--version" }, 0, "ramivex 1.0.0\n" },
        WindowCase { "first_wins", { "-V", "--help" }, 0, "ramivex 1.0.0\n" }),
    [](const auto& row) { return std::string(row.param.name); });

TEST(WindowQuery, FailedStreamIsWriteFailure)
{
    std::ostringstream out;
    out.setstate(std::ios::badbit);
    std::ostringstream err;
    EXPECT_EQ(AnswerWindowQuery({ "--version" }, out, err), kExitCannotWrite);
    EXPECT_EQ(err.str(), "ramivex: cannot write standard output: the output stream failed\n");
}

// The environment the display is read from in the cases below: the names given are set.
const std::vector<std::string>* givenVariables = nullptr;

const char* GivenVariable(const char* name)
{
    for (const std::string& given : *givenVariables) {
        const auto equals = given.find('=');
        if (given.substr(0, equals) == name)
            return given.c_str() + equals + 1;
    }
    return nullptr;
}

struct DisplayCase {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> environment; // NAME=VALUE
    bool hasDisplay;
};

class WindowDisplay : public testing::TestWithParam<DisplayCase> { };

TEST_P(WindowDisplay, IsFoundInTheArgumentsOrTheEnvironment)
{
    const auto& c = GetParam();
    givenVariables = &c.environment;
    EXPECT_EQ(HasDisplay(c.args, GivenVariable), c.hasDisplay);
}

INSTANTIATE_TEST_SUITE_P(Table, WindowDisplay,
    testing::Values(DisplayCase { "nothing", { "koch.rvl" }, {}, false },
        DisplayCase { "empty_variables", {}, { "DISPLAY=", "WAYLAND_DISPLAY=" }, false },
        DisplayCase { "x11", {}, { "DISPLAY=:0" }, true },
        DisplayCase { "wayland", {}, { "WAYLAND_DISPLAY=wayland-0" }, true },
        DisplayCase { "platform_variable", {}, { "QT_QPA_PLATFORM=offscreen" }, true },
        DisplayCase { "platform_argument", { "-platform", "offscreen" }, {}, true },
        DisplayCase { "display_argument", { "--display", ":1" }, {}, true },
        DisplayCase { "platform_as_file_name", { "platform" }, {}, false }),
    [](const auto& row) { return std::string(row.param.name); });

// The built programs, without a display: the window program answers before Qt starts.
struct ProgramCase {
    const char* name;
    const char* program;
    const char* argument;
    const char* output; // "/dev/full", or empty for a file in the test's folder
    int status;
    std::string out;
};

class ProgramWithoutDisplay : public RenderArguments,
                              public testing::WithParamInterface<ProgramCase> { };

TEST_P(ProgramWithoutDisplay, AnswersOnStandardOutput)
{
    const auto& c = GetParam();
    // The test runs from <build>/cli/, the programs from <build>/run/.
    const fs::path program
        = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "run" / c.program;
    if (!fs::exists(program))
        GTEST_SKIP() << "not built: " << program;
    const std::string output = *c.output ? c.output : (dir_ / "out.txt").string();
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '"
        + program.string() + "' " + c.argument + " >'" + output + "' 2>'"
        + (dir_ / "err.txt").string() + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << command;
    EXPECT_EQ(WEXITSTATUS(status), c.status);
    if (!*c.output) {
        EXPECT_EQ(ReadBytes(output), c.out == "{usage}" ? std::string(WindowUsage()) : c.out);
    }
    const std::string err = ReadBytes(dir_ / "err.txt");
    if (c.status == kExitOk) {
        EXPECT_EQ(err, "");
    } else if (c.status == kExitNoDisplay) {
        EXPECT_EQ(err, kNoDisplayMessage);
    } else {
        EXPECT_TRUE(err.ends_with(": cannot write standard output: the output stream failed\n"))
            << err;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ProgramWithoutDisplay,
    testing::Values(
        ProgramCase { "window_version", "ramivex", "--version", "", 0, "ramivex 1.0.0\n" },
        ProgramCase { "window_help", "ramivex", "-h", "", 0, "{usage}" },
        ProgramCase {
            "window_help_on_full_device", "ramivex", "--help", "/dev/full", kExitCannotWrite, "" },
        ProgramCase { "window_file", "ramivex", "koch.rvl", "", kExitNoDisplay, "" },
        ProgramCase { "renderer_version", "ramivex-render", "-V", "", 0, "ramivex-render 1.0.0\n" },
        ProgramCase { "renderer_version_on_full_device", "ramivex-render", "--version", "/dev/full",
            kExitCannotWrite, "" }),
    [](const auto& row) { return std::string(row.param.name); });

// ---------------------------------------------------------------------------------------
// The documentation names the options the programs take, and no others.

std::string SourceFile(const std::string& name)
{
    return ReadBytes(fs::path(RAMIVEX_SOURCE_DIR) / name);
}

// The options named in `text`: "--name" and "-x" where they stand alone. A man page writes
// its dashes as "\-".
std::set<std::string> OptionsIn(std::string text)
{
    text = std::regex_replace(text, std::regex(R"(\\-)"), "-");
    text = std::regex_replace(text, std::regex(R"(\\f[BIRP])"), "");
    std::set<std::string> options;
    const std::regex option(
        R"((^|[\s\[(|`>"])(--[a-z][a-z0-9-]*[a-z0-9]|-[a-zA-Z])(?=[\s\]=|,.`<")]|$))");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), option);
         it != std::sregex_iterator(); ++it)
        options.insert((*it)[2]);
    return options;
}

// The part of `text` from `from` to the next `to`.
std::string Section(const std::string& text, const std::string& from, const std::string& to)
{
    const auto start = text.find(from);
    if (start == std::string::npos)
        return {};
    return text.substr(start, text.find(to, start + from.size()) - start);
}

TEST(RendererDocumentation, NamesEveryOptionOfTheUsage)
{
    const std::set<std::string> usage = OptionsIn(std::string(RendererUsage()));
    EXPECT_TRUE(usage.contains("--output") && usage.contains("-V") && usage.contains("--format"));
    const std::string man = SourceFile("packaging/ramivex-render.1.in");
    const std::set<std::string> synopsis
        = OptionsIn(Section(man, ".SH SYNOPSIS", ".SH DESCRIPTION"));
    EXPECT_TRUE(std::includes(usage.begin(), usage.end(), synopsis.begin(), synopsis.end()));
    EXPECT_EQ(OptionsIn(Section(man, ".SH OPTIONS", ".SH EXIT STATUS")), usage);
    const std::string readme
        = Section(SourceFile("README.md"), "## Command-line renderer", "\n## ");
    // The examples use other programs' options too.
    const std::string withoutExamples = std::regex_replace(readme, std::regex("```sh[^`]*```"), "");
    EXPECT_EQ(OptionsIn(withoutExamples), usage);
    const std::string guide = SourceFile("help/ramivex.html");
    EXPECT_EQ(OptionsIn(Section(guide, "<h3>What it does</h3>", "</table>")), usage);
}

TEST(WindowDocumentation, NamesEveryOptionOfTheUsage)
{
    const std::set<std::string> usage = OptionsIn(std::string(WindowUsage()));
    EXPECT_EQ(usage, (std::set<std::string> { "-h", "--help", "-V", "--version" }));
    const std::string man = SourceFile("packaging/ramivex.1.in");
    const std::set<std::string> documented = OptionsIn(Section(man, ".SH OPTIONS", ".PP"));
    EXPECT_EQ(documented, usage);
}

// Both programs' --help fits a terminal of 80 columns.
TEST(UsageText, EveryLineFitsEightyColumns)
{
    for (const std::string_view usage : { RendererUsage(), WindowUsage() }) {
        std::istringstream text { std::string(usage) };
        for (std::string line; std::getline(text, line);)
            EXPECT_LE(line.size(), 80U) << line;
    }
}

} // namespace
} // namespace ramivex

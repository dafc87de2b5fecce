// Every example command of the README, the guide, the man page and --help, run as written in
// a folder that holds the samples and the files the examples name: each succeeds without a
// word on standard error, and every picture it writes shows a line.

#include "cli/render_command.h"
#include "cli/tests/render_test_folder.h"
#include "codec/testing/decoded_png.h"
#include "codec/testing/video_probe.h"
#include "codec/video_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fnmatch.h>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace ramivex {
namespace {

namespace fs = std::filesystem;

struct Example {
    std::string name; // the file it comes from and its number there
    std::string line; // as a shell reads it: entities and roff escapes undone
};

// A failing row names its command.
void PrintTo(const Example& example, std::ostream* out)
{
    *out << example.line;
}

std::string ReadSource(const std::string& name)
{
    std::ifstream in(fs::path(RAMIVEX_SOURCE_DIR) / name, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

std::vector<std::string> LinesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to)
{
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// A line that runs the renderer, and not the synopsis, which lists the options in brackets.
bool IsCommand(std::string_view line)
{
    return (line.starts_with("ramivex-render ") || line.starts_with("for "))
        && line.find("ramivex-render") != std::string_view::npos
        && line.find(" [-") == std::string_view::npos && line.find("-h|") == std::string_view::npos;
}

void Add(std::vector<Example>& examples, std::string_view source, std::string line)
{
    const auto first = line.find_first_not_of(' ');
    line.erase(0, first == std::string::npos ? line.size() : first);
    if (!IsCommand(line))
        return;
    const auto number = std::count_if(examples.begin(), examples.end(),
        [source](const Example& e) { return e.name.starts_with(source); });
    examples.push_back({ std::string(source) + "_" + std::to_string(number + 1), line });
}

// The commands of the README's shell blocks.
void ReadmeExamples(std::vector<Example>& examples)
{
    bool inShell = false;
    for (const std::string& line : LinesOf(ReadSource("README.md"))) {
        if (line.starts_with("```"))
            inShell = !inShell && line == "```sh";
        else if (inShell)
            Add(examples, "readme", line);
    }
}

// The commands of the guide's code blocks.
void GuideExamples(std::vector<Example>& examples)
{
    bool inCode = false;
    for (std::string line : LinesOf(ReadSource("help/ramivex.html"))) {
        if (line.find("<pre><code>") != std::string::npos) {
            inCode = true;
            line.erase(0, line.find("<pre><code>") + 11);
        }
        const bool ends = line.find("</code></pre>") != std::string::npos;
        if (ends)
            line.erase(line.find("</code></pre>"));
        if (inCode) {
            ReplaceAll(line, "&gt;", ">");
            ReplaceAll(line, "&lt;", "<");
            ReplaceAll(line, "&amp;", "&");
            Add(examples, "guide", line);
        }
        inCode = inCode && !ends;
    }
}

// The man page's EXAMPLES, with the installed data folder as the current one.
void ManPageExamples(std::vector<Example>& examples)
{
    bool inExamples = false;
    for (std::string line : LinesOf(ReadSource("packaging/ramivex-render.1.in"))) {
        if (line.starts_with(".SH"))
            inExamples = line == ".SH EXAMPLES";
        if (!inExamples)
            continue;
        ReplaceAll(line, "\\-", "-");
        ReplaceAll(line, "@RAMIVEX_DATA_FOLDER@", ".");
        Add(examples, "man", line);
    }
}

void UsageExamples(std::vector<Example>& examples)
{
    const std::string usage(RendererUsage());
    for (const std::string& line : LinesOf(usage.substr(usage.find("\nExamples:\n"))))
        Add(examples, "usage", line);
}

std::vector<Example> AllExamples()
{
    std::vector<Example> examples;
    ReadmeExamples(examples);
    GuideExamples(examples);
    ManPageExamples(examples);
    UsageExamples(examples);
    return examples;
}

// The words of a shell command, double quotes removed, up to the first pipe, redirect or
// list operator.
std::vector<std::string> Words(std::string_view command)
{
    std::vector<std::string> words;
    std::istringstream in { std::string(command) };
    for (std::string word; in >> word;) {
        if (word == "|" || word == "||" || word == "&&" || word == ">" || word == ";")
            break;
        std::erase(word, '"');
        words.push_back(word);
    }
    return words;
}

// A word with a "*" in its last part becomes the names it matches, in order.
std::vector<std::string> Expanded(const std::vector<std::string>& words)
{
    std::vector<std::string> expanded;
    for (const std::string& word : words) {
        if (word.find('*') == std::string::npos) {
            expanded.push_back(word);
            continue;
        }
        const fs::path pattern(word);
        std::vector<std::string> matches;
        for (const auto& entry : fs::directory_iterator(pattern.parent_path()))
            if (::fnmatch(pattern.filename().c_str(), entry.path().filename().c_str(), 0) == 0)
                matches.push_back((pattern.parent_path() / entry.path().filename()).string());
        std::sort(matches.begin(), matches.end());
        expanded.insert(expanded.end(), matches.begin(), matches.end());
    }
    return expanded;
}

// The renderer's arguments of each command a line runs: one, or one per file of a loop
// "for f in GLOB; do ... "$f" ...; done".
std::vector<std::vector<std::string>> Commands(const std::string& line)
{
    std::vector<std::vector<std::string>> commands;
    if (!line.starts_with("for ")) {
        std::vector<std::string> words = Expanded(Words(line));
        commands.emplace_back(words.begin() + 1, words.end());
        return commands;
    }
    std::istringstream in(line.substr(4));
    std::string name;
    in >> name;
    const auto listStart = line.find(" in ") + 4;
    const auto body = line.find("; do ");
    const std::vector<std::string> files
        = Expanded(Words(line.substr(listStart, body - listStart)));
    for (const std::string& file : files) {
        std::string command = line.substr(body + 5);
        ReplaceAll(command, "$" + name, file);
        std::vector<std::string> words = Words(command);
        commands.emplace_back(words.begin() + 1, words.end());
    }
    return commands;
}

// Whether the PNG image shows a line: a pixel of another colour than its first.
bool PngShowsLine(const std::string& bytes)
{
    const auto png = testing::DecodePng(bytes);
    if (!png)
        return false;
    const auto& pixels = png->bitmap.Pixels();
    return std::any_of(
        pixels.begin(), pixels.end(), [&pixels](Colour pixel) { return pixel != pixels.front(); });
}

class Examples : public RenderTestFolder, public ::testing::WithParamInterface<Example> {
protected:
    void SetUp() override
    {
        RenderTestFolder::SetUp();
        const fs::path samples = fs::path(RAMIVEX_SOURCE_DIR) / "samples";
        fs::create_directory_symlink(samples, dir_ / "samples");
        // The man page names samples in the current folder.
        for (const auto& entry : fs::directory_iterator(samples))
            fs::create_symlink(entry.path(), dir_ / entry.path().filename());
        // The files the examples assume: a definition without origin and displacement lines,
        // and the Koch curve at 20 and at 100 iterations.
        WriteFile(dir_ / "mine.rvl",
            "axiom = \"F\"\nrules = {\"F\":\"F-F++F-F\"}\niterations = 4\nangle = 60\n");
        std::string koch = ReadSource("samples/koch-curve.rvl");
        ReplaceAll(koch, "iterations = 5", "iterations = 20");
        WriteFile(dir_ / "koch-20.rvl", koch);
        ReplaceAll(koch, "iterations = 20", "iterations = 100");
        WriteFile(dir_ / "koch-100.rvl", koch);
        previous_ = fs::current_path();
        fs::current_path(dir_);
    }

    void TearDown() override
    {
        fs::current_path(previous_);
        RenderTestFolder::TearDown();
    }

    static std::string ReadBack(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    }

    // The value of -o, or nullopt without it.
    static std::optional<std::string> Output(const std::vector<std::string>& args)
    {
        for (std::size_t i = 0; i + 1 < args.size(); ++i)
            if (args[i] == "-o" || args[i] == "--output")
                return args[i + 1];
        return std::nullopt;
    }

    // The pictures a run wrote: the output file, the files of the output folder, or what
    // went to standard output.
    static std::vector<std::string> Pictures(const std::string& output, const RunResult& result)
    {
        if (output == "-")
            return { result.out };
        if (!output.ends_with('/'))
            return { ReadBack(output) };
        std::vector<std::string> pictures;
        for (const auto& entry : fs::directory_iterator(output))
            pictures.push_back(ReadBack(entry.path()));
        return pictures;
    }

    fs::path previous_;
};

TEST_P(Examples, DrawsWhatItSays)
{
    const Example& example = GetParam();
    SCOPED_TRACE(example.line);
    for (const std::vector<std::string>& args : Commands(example.line)) {
        const RunResult result = Run(args);
        EXPECT_EQ(result.status, kExitOk);
        EXPECT_EQ(result.err, "");
        const std::optional<std::string> output = Output(args);
        if (!output) {
            const bool expands = std::find(args.begin(), args.end(), "--expand") != args.end();
            EXPECT_TRUE(!expands || result.out.size() > 1);
            continue;
        }
        // A video is read back as one.
        if (VideoFormatOf(*output) != VideoFormat::None) {
            const testing::ProbedVideo video = testing::ProbeVideo(*output);
            EXPECT_EQ(video.error, "");
            EXPECT_GT(video.frames, 1);
            continue;
        }
        const std::vector<std::string> pictures = Pictures(*output, result);
        EXPECT_FALSE(pictures.empty());
        for (const std::string& picture : pictures) {
            EXPECT_GT(picture.size(), 100u);
            if (picture.starts_with("\x89PNG")) {
                EXPECT_TRUE(PngShowsLine(picture));
                continue;
            }
            // An SVG or PDF document is looked at as the PNG image of the same command.
            std::vector<std::string> twin;
            for (std::size_t i = 0; i < args.size(); ++i) {
                if (args[i] == "-o" || args[i] == "--format")
                    ++i;
                else
                    twin.push_back(args[i]);
            }
            twin.insert(twin.begin(), { "--format", "png", "-o", "-" });
            const RunResult png = Run(twin);
            EXPECT_EQ(png.status, kExitOk) << png.err;
            EXPECT_TRUE(PngShowsLine(png.out));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Documented, Examples, ::testing::ValuesIn(AllExamples()),
    [](const auto& row) { return row.param.name; });

// The extraction finds the examples: a change of their layout must not leave them unchecked.
TEST(ExampleList, HoldsTheExamplesOfEverySource)
{
    const std::vector<Example> examples = AllExamples();
    for (const auto& [source, least] : { std::pair<std::string, long> { "readme_", 10 },
             { "guide_", 10 }, { "man_", 8 }, { "usage_", 6 } }) {
        EXPECT_GE(std::count_if(examples.begin(), examples.end(),
                      [&source](const Example& e) { return e.name.starts_with(source); }),
            least)
            << source;
    }
}

} // namespace
} // namespace ramivex

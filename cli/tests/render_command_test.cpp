/*
 * Drives the renderer's command line from argument list to exit status, checking standard output,
 * standard error and the files left in a folder. A test writes a definition, then runs the
 * renderer with arguments in which {file} and {dir} stand for paths, and compares what comes back.
 * Tables of cases cover faults, expanded text, picture colours and write failures; single tests
 * cover help, the summary, seeds, SVG, fitting and progress. The definition has to be written
 * before the run, and expected texts that contain paths go through the same placeholder expansion
 * as the arguments.
 */
#include "cli/render_command.h"
#include "cli/tests/render_test_folder.h"
#include "codec/testing/decoded_png.h"
#include "engine/colour.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace ramivex {
namespace {

namespace fs = std::filesystem;

using Lines = std::vector<std::string>;

// A valid definition with its own origin and displacement: a hook of two steps.
const Lines kWithOrigin = { "# test", "origin = (10,20)", "displacement = 5", "axiom = \"F\"",
    "rules = {\"F\":\"F+F\"}", "iterations = 2", "angle = 90" };

// The same without origin and displacement: the options supply them.
const Lines kWithoutOrigin
    = { "axiom = \"F\"", "rules = {\"F\":\"F+F\"}", "iterations = 2", "angle = 90" };

// The renderer's folder fixture, and the names in its folder.
class RenderCommand : public RenderTestFolder {
protected:
    // Every name in the folder, to show that nothing (a temporary file, say) was left behind.
    std::set<std::string> FolderContents() const
    {
        // A set, because directory iteration has no fixed order; comparing with a literal set then
        // needs no sorting. The definition file itself, fractal.rvl, is among the names, so tests
        // have to list it too.
        std::set<std::string> names;
        // The iterator does not descend into subfolders. A test that must know whether a subfolder
        // stayed empty has to check that separately.
        for (const auto& entry : fs::directory_iterator(dir_))
            names.insert(entry.path().filename().string());
        return names;
    }
};

// One run and its full outcome. The definition is written to the file even when the arguments
// point elsewhere, as in the rows that read {dir}/missing.rvl.
struct StatusCase {
    // Becomes the last part of the test's name, so it must be unique within the table and hold
    // just letters, digits and underscores, as GoogleTest requires.
    const char* name;
    // The lines of the definition file, in order. Messages count them from 1, so inserting a line
    // before a faulty one changes the expected message.
    Lines definition;
    // Arguments without the program name. {file} is the definition written for the case, {dir} the
    // test's folder.
    std::vector<std::string> args;
    // The rows use 1 for drawing data out of range or a drawing with nothing to fit, 2 for a file
    // without a definition and 3 for a definition that is not a valid fractal. The named constants
    // cover success, usage faults, unreadable input and unwritable output.
    int status;
    // Written without its line break and without the usage hint, which the test adds. A position
    // reads line:column, both from 1. In kBranched the axiom is the third line, and in axiom =
    // "F[+F][-F]" the quote is character 9, F is 10 and the first bracket 11, which gives 3:11.
    std::string message; // the one line on standard error; empty for none
};

// Inherits the folder helpers and takes its parameter from the table, so each row runs as a test
// of its own with a fresh fixture object.
class RenderCommandStatus : public RenderCommand,
                            public testing::WithParamInterface<StatusCase> { };

// Compares both streams in full rather than searching them, so an extra warning or a second
// message fails the row as surely as a wrong one.
TEST_P(RenderCommandStatus, ExitsWithStatusAndMessage)
{
    const auto& c = GetParam();
    WriteDefinition(c.definition);
    const RunResult result = Run(c.args);
    EXPECT_EQ(result.status, c.status);
    // Without a message the expected text has to be completely empty; adding the line break
    // regardless would demand a blank line from successful runs.
    std::string expected = c.message.empty() ? "" : Expand(c.message) + "\n";
    // Usage faults are followed by a pointer to the help text, and other failures are not. Adding
    // it here by status keeps it out of the rows and also proves that the other statuses print no
    // such hint.
    if (c.status == kExitUsage)
        expected += "Try 'ramivex-render --help' for more information.\n";
    EXPECT_EQ(result.err, expected);
    // Holds for successful rows as well because each of them passes --check, which prints no
    // summary. A successful row without --check would need another test.
    EXPECT_EQ(result.out, "");
}

const Lines kDigitAxiom = { "origin = (10,20)", "displacement = 5", "axiom = \"F1F\"",
    "rules = {\"F\":\"F+F\"}", "iterations = 2", "angle = 90" };

// Two branches from the start, the second ending where the first began: a "Y".
const Lines kBranched = { "origin = (100,100)", "displacement = 10", "axiom = \"F[+F][-F]\"",
    "rules = {\"F\":\"F\"}", "iterations = 1", "angle = 45", "heading = 90" };

// The Sierpinski arrowhead with the letters of the textbook.
const Lines kArrowhead
    = { "origin = (10,20)", "displacement = 5", "axiom = \"A\"", "rules = {\"A\":\"B-A-B\",",
          "\"B\":\"A+B+A\"}", "iterations = 2", "angle = 60", "steps = \"AB\"" };

const Lines kLowerF = { "origin = (10,20)", "displacement = 5", "axiom = \"FfF\"",
    "rules = {\"F\":\"F+F\"}", "iterations = 2", "angle = 90" };

// The rows also fix which fault or value wins. Start point and step in the definition beat the
// options: an origin of (1000,20) fails although --x0 10 is valid, and even an empty displacement
// line is not filled in from --displacement. A text fault comes before a range fault, so a bad
// axiom is reported rather than that same origin. Usage faults come before the file is read: -x
// with a file that does not exist reports the option. Of several bad options the first is named.
// Seeds end at 4294967295, the largest 32-bit unsigned number.
INSTANTIATE_TEST_SUITE_P(Table, RenderCommandStatus,
    testing::Values(StatusCase { "valid", kWithOrigin, { "--check", "{file}" }, kExitOk, "" },
        StatusCase { "options_supply_start_point", kWithoutOrigin,
            { "--x0", "0", "--y0", "649", "--displacement", "2", "--check", "{file}" }, kExitOk,
            "" },
        StatusCase { "options_after_file", kWithoutOrigin,
            { "{file}", "--check", "--x0=999", "--y0=0", "--displacement=900" }, kExitOk, "" },
        StatusCase { "no_start_point", kWithoutOrigin, { "--check", "{file}" }, 1,
            "ramivex-render: {file}: Invalid drawing data: Initial X-coordinate must be between 0 "
            "and 999" },
        StatusCase { "y_out_of_range", kWithoutOrigin,
            { "--x0", "10", "--y0", "650", "--displacement", "5", "--check", "{file}" }, 1,
            "ramivex-render: {file}: Invalid drawing data: Initial Y-coordinate must be between 0 "
            "and 649" },
        StatusCase { "step_too_short", kWithoutOrigin,
            { "--x0", "10", "--y0", "10", "--displacement", "1", "--check", "{file}" }, 1,
            "ramivex-render: {file}: Invalid drawing data: Displacement must be greater than 1" },
        StatusCase { "value_passed_unchanged", kWithoutOrigin,
            { "--x0", " 5", "--y0", "10", "--displacement", "5", "--check", "{file}" }, 1,
            "ramivex-render: {file}: Invalid drawing data: Initial X-coordinate must be between 0 "
            "and 999" },
        StatusCase { "negative_value_is_a_value", kWithoutOrigin,
            { "--x0", "10", "--y0", "-5", "--displacement", "5", "--check", "{file}" }, 1,
            "ramivex-render: {file}: Invalid drawing data: Initial Y-coordinate must be between 0 "
            "and 649" },
        StatusCase { "definition_origin_wins",
            { "origin = (1000,20)", "axiom = \"F\"", "rules = {\"F\":\"F+F\"}", "iterations = 2",
                "angle = 90" },
            { "--x0", "10", "--displacement", "5", "--check", "{file}" }, 1,
            "ramivex-render: {file}: Invalid drawing data: Initial X-coordinate must be between 0 "
            "and 999" },
        StatusCase { "empty_definition_displacement_wins",
            { "displacement =", "axiom = \"F\"", "rules = {\"F\":\"F+F\"}", "iterations = 2",
                "angle = 90" },
            { "--x0", "10", "--y0", "10", "--displacement", "5", "--check", "{file}" }, 1,
            "ramivex-render: {file}: Invalid drawing data: Displacement must be greater than 1" },
        StatusCase { "branches", kBranched, { "--branches", "--check", "{file}" }, kExitOk, "" },
        StatusCase { "branches_without_the_option", kBranched, { "--check", "{file}" }, 3,
            "ramivex-render: {file}:3:11: Invalid fractal data: Invalid axiom alphabet: Unknown "
            "symbol \"[\" (--branches accepts it)" },
        StatusCase { "closing_bracket_in_a_later_rule",
            { "origin = (1,2)", "displacement = 5", "axiom = \"X\"", "rules = {\"X\":\"F\",",
                "\"F\":\"F]F\"}", "iterations = 1" },
            { "--check", "{file}" }, 3,
            "ramivex-render: {file}:5:7: Invalid fractal data: Invalid rules alphabet: Unknown "
            "symbol \"]\" (--branches accepts it)" },
        // Only the first unknown symbol is looked at: a letter before the bracket is the one
        // named, with or without --branches.
        StatusCase { "letter_before_a_bracket",
            { "origin = (1,2)", "displacement = 5", "axiom = \"FA[F]\"", "rules = {\"F\":\"F\"}",
                "iterations = 1" },
            { "--check", "{file}" }, 3,
            "ramivex-render: {file}:3:11: Invalid fractal data: Invalid axiom alphabet: Unknown "
            "symbol \"A\" (Options > Alphabet > Enable all letters, or --letters, accepts it)" },
        StatusCase { "letter_after_a_bracket_with_branches",
            { "origin = (1,2)", "displacement = 5", "axiom = \"F[F]A\"", "rules = {\"F\":\"F\"}",
                "iterations = 1" },
            { "--branches", "--check", "{file}" }, 3,
            "ramivex-render: {file}:3:14: Invalid fractal data: Invalid axiom alphabet: Unknown "
            "symbol \"A\" (Options > Alphabet > Enable all letters, or --letters, accepts it)" },
        StatusCase { "letters", kArrowhead, { "--letters", "--check", "{file}" }, kExitOk, "" },
        StatusCase { "letter_variable_without_the_option",
            { "axiom = \"F\"", "rules = {\"F\":\"F\",", "  \"L\":\"F\"}", "iterations = 1" },
            { "--check", "{file}" }, 3,
            "ramivex-render: {file}:3:4: Invalid fractal data: Invalid rules alphabet: Invalid "
            "variable \"L\" (Options > Alphabet > Enable all letters, or --letters, accepts it)" },
        StatusCase { "turn_around_without_the_option",
            { "axiom = \"F\"", "rules = {\"F\":\"F | F\"}  # back", "iterations = 1" },
            { "--check", "{file}" }, 3,
            "ramivex-render: {file}:2:17: Invalid fractal data: Invalid rules alphabet: Unknown "
            "symbol \"|\" (Options > Alphabet > Enable all letters, or --letters, accepts it)" },
        StatusCase { "lower_case_stays_unknown_with_letters",
            { "axiom = \"Fa\"", "rules = {\"F\":\"F\"}", "iterations = 1" },
            { "--letters", "--check", "{file}" }, 3,
            "ramivex-render: {file}:1:11: Invalid fractal data: Invalid axiom alphabet: Unknown "
            "symbol \"a\"" },
        StatusCase { "tab_is_escaped",
            { "axiom = \"F\tF\"", "rules = {\"F\":\"F\"}", "iterations = 1" },
            { "--check", "{file}" }, 3,
            "ramivex-render: {file}:1:11: Invalid fractal data: Invalid axiom alphabet: Unknown "
            "symbol \"\\t\"" },
        StatusCase { "two_rules_on_one_line",
            { "axiom = \"F\"", "rules = {\"F\":\"F+F\", \"G\":\"GG\"}", "iterations = 1",
                "angle = 90" },
            { "--check", "{file}" }, 3,
            "ramivex-render: {file}:2:18: Invalid fractal data: Invalid rules alphabet: Unknown "
            "symbol \"\"\" (each rule goes on a line of its own)" },
        StatusCase { "invalid_steps",
            { "axiom = \"A\"", "rules = {\"A\":\"AB\"}", "iterations = 1", "steps = \"a\"" },
            { "--letters", "--check", "{file}" }, 3,
            "ramivex-render: {file}:4: Invalid fractal data: Invalid steps definition" },
        StatusCase { "unbalanced_rule",
            { "origin = (1,2)", "displacement = 5", "axiom = \"F\"", "rules = {\"F\":\"F[F\"}",
                "iterations = 1" },
            { "--branches", "--check", "{file}" }, 3,
            "ramivex-render: {file}:4: Invalid fractal data: Invalid rule 1 branches: [ not "
            "closed" },
        StatusCase { "invalid_heading",
            { "origin = (1,2)", "displacement = 5", "axiom = \"F\"", "rules = {\"F\":\"F\"}",
                "iterations = 1", "heading = north" },
            { "--check", "{file}" }, 3,
            "ramivex-render: {file}:6: Invalid fractal data: Invalid heading definition" },
        StatusCase { "empty_file", {}, { "--check", "{file}" }, 2,
            "ramivex-render: {file}: Fractal error: Missing fractal definition (L-System)" },
        StatusCase { "comments_only", { "# nothing", "", "# here" }, { "{file}" }, 2,
            "ramivex-render: {file}: Fractal error: Missing fractal definition (L-System)" },
        StatusCase { "text_fault_before_range_fault",
            { "origin = (1000,20)", "displacement = 5", "axiom = F" }, { "--check", "{file}" }, 3,
            "ramivex-render: {file}:3: Invalid fractal data: Missing or invalid axiom definition" },
        StatusCase { "missing_angle",
            { "origin = (1,2)", "displacement = 5", "axiom = \"F+\"", "rules = {\"F\":\"F\"}",
                "iterations = 2" },
            { "{file}" }, 3,
            "ramivex-render: {file}: Invalid fractal data: Missing or invalid angle" },
        StatusCase { "rewriting_budget",
            { "origin = (1,2)", "displacement = 5", "axiom = \"F\"", "rules = {\"F\":\"FF\"}",
                "iterations = 2000000000" },
            { "--check", "{file}" }, 3,
            "ramivex-render: {file}:5: Invalid fractal data: Too many iterations: drawing this "
            "fractal would need more "
            "than 256 MB of memory" },
        StatusCase {
            "colour_codes_on_by_default", kDigitAxiom, { "--check", "{file}" }, kExitOk, "" },
        StatusCase { "no_color_codes", kDigitAxiom, { "--no-color-codes", "--check", "{file}" }, 3,
            "ramivex-render: {file}:3: Invalid fractal data: Invalid axiom alphabet: Color codes "
            "not enabled" },
        StatusCase { "lower_f_unknown", kLowerF, { "--check", "{file}" }, 3,
            "ramivex-render: {file}:3:11: Invalid fractal data: Invalid axiom alphabet: Unknown "
            "symbol \"f\"" },
        StatusCase { "lower_f_moves", kLowerF, { "--f-move", "--check", "{file}" }, kExitOk, "" },
        StatusCase {
            "double_dash_ends_options", kWithOrigin, { "--check", "--", "{file}" }, kExitOk, "" },
        StatusCase { "missing_file", kWithOrigin, { "{dir}/missing.rvl" }, kExitNoInput,
            "ramivex-render: cannot read {dir}/missing.rvl: No such file or directory" },
        StatusCase { "folder_as_file", kWithOrigin, { "{dir}" }, kExitNoInput,
            "ramivex-render: cannot read {dir}: Is a directory" },
        StatusCase { "unknown_option", kWithOrigin, { "--frobnicate", "{file}" }, kExitUsage,
            "ramivex-render: unknown option --frobnicate" },
        StatusCase { "usage_before_reading", kWithOrigin, { "-x", "{dir}/missing.rvl" }, kExitUsage,
            "ramivex-render: unknown option -x" },
        StatusCase { "missing_value", kWithOrigin, { "{file}", "--x0" }, kExitUsage,
            "ramivex-render: option --x0 needs a value" },
        StatusCase { "value_for_flag", kWithOrigin, { "--check=yes", "{file}" }, kExitUsage,
            "ramivex-render: option --check takes no value" },
        StatusCase { "no_file", kWithOrigin, { "--check" }, kExitUsage,
            "ramivex-render: no definition file given" },
        StatusCase { "two_files", kWithOrigin, { "{file}", "other.rvl" }, kExitUsage,
            "ramivex-render: more than one definition file: {file} and other.rvl" },
        StatusCase { "option_after_double_dash_is_a_file", kWithOrigin,
            { "{file}", "--", "--check" }, kExitUsage,
            "ramivex-render: more than one definition file: {file} and --check" },
        StatusCase { "seed_not_a_number", kWithOrigin, { "--seed", "-1", "{file}" }, kExitUsage,
            "ramivex-render: the seed must be a whole number from 0 to 4294967295: -1" },
        StatusCase { "seed_too_large", kWithOrigin, { "--seed=4294967296", "{file}" }, kExitUsage,
            "ramivex-render: the seed must be a whole number from 0 to 4294967295: 4294967296" },
        StatusCase { "seed_line_fault",
            { "origin = (1,2)", "displacement = 5", "axiom = \"F\"", "rules = {\"F\":\"FF\"}",
                "iterations = 2", "seed = 1e3" },
            { "--seed", "4", "--check", "{file}" }, 3,
            "ramivex-render: {file}:6: Invalid fractal data: Invalid seed definition" },
        StatusCase { "unknown_scheme", kWithOrigin, { "--scheme", "purple", "{file}" }, kExitUsage,
            "ramivex-render: unknown scheme purple (black-on-white, white-on-black, "
            "green-on-black or colored-on-black)" },
        StatusCase { "colored_without_codes", kWithOrigin,
            { "--no-color-codes", "--scheme", "colored-on-black", "{file}" }, kExitUsage,
            "ramivex-render: the scheme colored-on-black needs color codes; drop "
            "--no-color-codes" },
        StatusCase { "other_extension", kWithOrigin, { "-o", "{dir}/out.jpg", "{file}" },
            kExitUsage,
            "ramivex-render: the output name must end in .png, .svg or .pdf: {dir}/out.jpg" },
        StatusCase { "leading_dot_is_no_extension", kWithOrigin, { "-o", "{dir}/.png", "{file}" },
            kExitUsage,
            "ramivex-render: the output name must end in .png, .svg or .pdf: {dir}/.png" },
        StatusCase { "check_with_output", kWithOrigin,
            { "--check", "-o", "{dir}/out.png", "{file}" }, kExitUsage,
            "ramivex-render: --check cannot be combined with -o or --expand" },
        StatusCase { "first_fault_reported", kWithOrigin, { "--bad", "--worse", "{file}" },
            kExitUsage, "ramivex-render: unknown option --bad" },
        // The window's Fit says the same in its dialog and changes nothing.
        StatusCase { "fit_without_lines",
            { "axiom = \"G+G\"", "rules = {\"G\":\"GG\"}", "iterations = 2", "angle = 90" },
            { "--fit", "--check", "{file}" }, 1,
            "ramivex-render: {file}: The drawing has no lines to fit" },
        // Names are printed with their control characters escaped, on one line.
        StatusCase { "output_name_with_line_break", kWithOrigin,
            { "-o", "{dir}/no\nsuch/x.png", "{file}" }, kExitCannotWrite,
            "ramivex-render: cannot write {dir}/no\\nsuch/x.png: No such file or directory" },
        StatusCase { "file_name_with_terminal_escape", kWithOrigin,
            { "--check", "{dir}/\x1b]0;title\a.rvl" }, kExitNoInput,
            "ramivex-render: cannot read {dir}/\\x1B]0;title\\x07.rvl: No such file or directory" },
        StatusCase { "option_with_carriage_return", kWithOrigin, { "--bad\r--x0", "{file}" },
            kExitUsage, "ramivex-render: unknown option --bad\\r--x0" }),
    [](const auto& row) { return std::string(row.param.name); });

// A file that can be read still has its name escaped when the summary prints it: the tab becomes
// \t and the byte 0x9B becomes \x9B. Printed raw, such bytes could move the cursor or start a
// terminal sequence.
TEST_F(RenderCommand, SummaryEscapesTheFileName)
{
    const std::string name = (dir_ / "tab\there\x9b.rvl").string();
    std::string text;
    // Lines end in carriage return and line feed here, so the test also shows that such a file
    // gives the same 7 symbols and 4 lines as kWithOrigin written by the other tests.
    for (const auto& line : kWithOrigin)
        text += line + "\r\n";
    WriteFile(name, text);
    const RunResult result = Run({ name });
    EXPECT_EQ(result.status, kExitOk) << result.err;
    EXPECT_EQ(result.out, Expand("{dir}/tab\\there\\x9B.rvl: iterations 2, symbols 7, lines 4\n"));
}

// Calls RunRenderer directly because the test has to hand over its own output stream, already
// broken.
TEST_F(RenderCommand, HelpIntoFailedStreamIsWriteFailure)
{
    std::ostringstream out;
    // Stands in for a closed pipe or a full disk. Writes to a stream with badbit set do nothing
    // and throw nothing by default, so the renderer has to look at the stream's state to notice
    // the loss.
    out.setstate(std::ios::badbit);
    std::ostringstream err;
    EXPECT_EQ(RunRenderer({ "--help" }, out, err), kExitCannotWrite);
    EXPECT_EQ(
        err.str(), "ramivex-render: cannot write standard output: the output stream failed\n");
}

// A request for help outranks other faults in the arguments. The second list has an unknown option
// before --help and two file names after it, and still exits with success, the usage text on
// standard output and nothing on standard error.
TEST_F(RenderCommand, HelpPrintsUsageEvenWithFaults)
{
    for (const auto& args : { std::vector<std::string> { "--help" },
             std::vector<std::string> { "--frobnicate", "--help", "a.rvl", "b.rvl" } }) {
        const RunResult result = Run(args);
        EXPECT_EQ(result.status, kExitOk);
        EXPECT_EQ(result.out, RendererUsage());
        EXPECT_EQ(result.err, "");
    }
}

// With neither --check, --expand nor -o the renderer prints a summary. Two iterations turn F into
// F+F and then F+F+F+F: 7 symbols, of which the 4 F draw lines.
TEST_F(RenderCommand, WithoutActionPrintsSizeOfFinalGeneration)
{
    WriteDefinition(kWithOrigin);
    const RunResult result = Run({ "{file}" });
    EXPECT_EQ(result.status, kExitOk);
    EXPECT_EQ(result.out, Expand("{file}: iterations 2, symbols 7, lines 4\n"));
    EXPECT_EQ(result.err, "");
}

// Eight occurrences of X, which may become F or G.
const Lines kAlternatives = { "origin = (1,2)", "displacement = 5", "axiom = \"XXXXXXXX\"",
    "rules = {\"X\":\"F\",", "\"X\":\"G\"}", "iterations = 1" };

// A rule for "-" after one that writes a "-".
const Lines kSigns = { "origin = (1,2)", "displacement = 5", "axiom = \"+\"",
    "rules = {\"+\":\"-F\",", "\"-\":\"GG\"}", "iterations = 1", "angle = 90" };

// Takes the list by value, so the shared constant stays as it is and the caller gets a changed
// copy. The new line goes last, after the lines whose numbers messages may quote.
Lines WithLine(Lines lines, const std::string& line)
{
    lines.push_back(line);
    return lines;
}

// Replaces the line at index 5, so it fits lists that keep their iterations line there, as
// kAlternatives does. A shorter list would be written out of bounds, and another order would lose
// a different line.
Lines WithIterations(Lines lines, int iterations)
{
    lines[5] = "iterations = " + std::to_string(iterations);
    return lines;
}

// F draws and G does not, so the line count reveals which alternatives the seed chose. For
// kAlternatives, seed 2 gives FGFGGFGF with 4 lines and seed 1 gives FFFGFGFG with 5, while the
// symbols stay at 8. The --seed option replaces the seed line, and the summary names the seed in
// effect.
TEST_F(RenderCommand, SummaryReportsTheSeed)
{
    WriteDefinition(WithLine(kAlternatives, "seed = 2"));
    EXPECT_EQ(Run({ "{file}" }).out, Expand("{file}: iterations 1, symbols 8, lines 4, seed 2\n"));
    EXPECT_EQ(Run({ "--seed", "1", "{file}" }).out,
        Expand("{file}: iterations 1, symbols 8, lines 5, seed 1\n"));
    // F itself takes one of two rules: every variant of F is a line (as many as the F of
    // --expand).
    WriteDefinition(
        { "origin = (1,2)", "displacement = 5", "axiom = \"F\"", "rules = {\"F\":\"F+F\",",
            "\"F\":\"F-F-F\"}", "iterations = 3", "angle = 90", "seed = 7" });
    // The axiom is one F, and both rules put one turn between neighbouring F, so n lines always
    // come with n - 1 turns: 15 + 14 = 29 symbols here, and 21 + 20 = 41 for seed 8. After three
    // iterations the line count can lie between 8 (doubling each time) and 27 (tripling each
    // time).
    EXPECT_EQ(
        Run({ "{file}" }).out, Expand("{file}: iterations 3, symbols 29, lines 15, seed 7\n"));
    EXPECT_EQ(Run({ "--seed", "8", "{file}" }).out,
        Expand("{file}: iterations 3, symbols 41, lines 21, seed 8\n"));
}

// Returns the raw content of a file, or an empty string if it cannot be opened. Callers that
// compare two results should therefore first check that one is not empty.
std::string BytesOf(const fs::path& path)
{
    // Binary mode keeps the bytes exact on platforms that would otherwise translate line ends,
    // which matters for PNG data.
    std::ifstream stream(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(stream), {} };
}

// The same file and seed give the same bytes on every run, for the designed picture and the
// whole view; another seed gives another picture.
TEST_F(RenderCommand, TheSameSeedGivesTheSamePicture)
{
    // Read from the source tree through a macro that the build has to define. The sample needs
    // --branches, and its randomness is what makes different seeds visible in the picture.
    const fs::path bush = fs::path(RAMIVEX_SOURCE_DIR) / "samples" / "random-bush.rvl";
    for (const std::vector<std::string>& view :
        { std::vector<std::string> {}, std::vector<std::string> { "--whole" } }) {
        std::vector<std::string> pictures;
        // Seed 5 runs twice to show repeatability, and seed 6 shows that the seed has an effect;
        // without it, a renderer that ignored --seed would pass.
        for (const char* seed : { "5", "5", "6" }) {
            // The three runs write to the same name, so the bytes have to be read before the next
            // run replaces them.
            const std::string out = (dir_ / "seeded.png").string();
            std::vector<std::string> args { "--branches", "--seed", seed, "-o", out };
            args.insert(args.end(), view.begin(), view.end());
            args.push_back(bush.string());
            ASSERT_EQ(Run(args).status, kExitOk);
            pictures.push_back(BytesOf(out));
        }
        // Two unreadable files would both give empty strings and count as equal, so this check
        // makes the next comparison mean something.
        EXPECT_FALSE(pictures[0].empty());
        EXPECT_EQ(pictures[0], pictures[1]);
        EXPECT_NE(pictures[0], pictures[2]);
    }
}

// A definition, the options to expand it with, and the exact text expected on standard output,
// including its final line break.
struct ExpandCase {
    const char* name;
    Lines definition;
    std::vector<std::string> options;
    std::string output;
};

class RenderCommandExpand : public RenderCommand,
                            public testing::WithParamInterface<ExpandCase> { };

// Checks the text of the last generation, which shows rewriting directly, without going through a
// picture.
TEST_P(RenderCommandExpand, PrintsFinalGeneration)
{
    const auto& c = GetParam();
    WriteDefinition(c.definition);
    std::vector<std::string> args = c.options;
    // The options come first and the action and file last, so a row lists just what differs from a
    // plain --expand.
    args.insert(args.end(), { "--expand", "{file}" });
    const RunResult result = Run(args);
    EXPECT_EQ(result.status, kExitOk);
    EXPECT_EQ(result.out, c.output);
    EXPECT_EQ(result.err, "");
}

// Without a seed the rules act one after another within an iteration: in kSigns "+" becomes "-F",
// then the rule for "-" makes it "GGF". With a seed the new "-" is left alone and the result is
// "-F". With --f-move an f is printed as G: fX becomes ffY, then ff1F, shown as GG1F. A generation
// without symbols still prints its line break.
INSTANTIATE_TEST_SUITE_P(Table, RenderCommandExpand,
    testing::Values(ExpandCase { "plain", kWithOrigin, {}, "F+F+F+F\n" },
        ExpandCase { "swap_turn", kWithOrigin, { "--swap-turn" }, "F-F-F-F\n" },
        ExpandCase { "f_move",
            { "origin = (1,2)", "displacement = 5", "axiom = \"fX\"", "rules = {\"X\":\"fY\",",
                "\"Y\":\"1F\"}", "iterations = 2" },
            { "--f-move" }, "GG1F\n" },
        ExpandCase { "branches",
            { "origin = (1,2)", "displacement = 5", "axiom = \"X\"", "rules = {\"X\":\"F[+X]-X\"}",
                "iterations = 2", "angle = 30" },
            { "--branches" }, "F[+F[+X]-X]-F[+X]-X\n" },
        // With a seed each occurrence takes one of its variable's rules, and sign rules no
        // longer rewrite what earlier rules wrote; the internal codes never show.
        ExpandCase { "seeded_alternatives", kAlternatives, { "--seed", "1" }, "FFFGFGFG\n" },
        ExpandCase { "other_seed", kAlternatives, { "--seed=2" }, "FGFGGFGF\n" },
        ExpandCase { "seed_line", WithLine(kAlternatives, "seed = 2"), {}, "FGFGGFGF\n" },
        ExpandCase { "seed_option_replaces_the_line", WithLine(kAlternatives, "seed = 2"),
            { "--seed", "1" }, "FFFGFGFG\n" },
        ExpandCase { "unseeded_first_rule_acts", kAlternatives, {}, "FFFFFFFF\n" },
        ExpandCase {
            "seeded_axiom", WithIterations(kAlternatives, 0), { "--seed", "1" }, "XXXXXXXX\n" },
        ExpandCase { "unseeded_signs_chain", kSigns, {}, "GGF\n" },
        ExpandCase { "seeded_signs_do_not_chain", kSigns, { "--seed", "0" }, "-F\n" },
        ExpandCase { "zero_iterations",
            { "origin = (1,2)", "displacement = 5", "axiom = \"FG\"", "rules = {\"F\":\"FF\"}",
                "iterations = 0" },
            {}, "FG\n" },
        ExpandCase { "empty_generation",
            { "origin = (1,2)", "displacement = 5", "axiom = \"X\"", "rules = {\"X\":\"\"}",
                "iterations = 3" },
            {}, "\n" }),
    [](const auto& row) { return std::string(row.param.name); });

// The same failure as for help, but with a definition that is read and expanded first. The path is
// passed as file_ since this call goes straight to RunRenderer.
TEST_F(RenderCommand, ExpandIntoFailedStreamIsWriteFailure)
{
    WriteDefinition(kWithOrigin);
    std::ostringstream out;
    out.setstate(std::ios::badbit);
    std::ostringstream err;
    EXPECT_EQ(RunRenderer({ "--expand", file_ }, out, err), kExitCannotWrite);
    EXPECT_EQ(
        err.str(), "ramivex-render: cannot write standard output: the output stream failed\n");
}

// The picture a PNG file holds; an empty bitmap when it cannot be read.
Bitmap PictureOf(const fs::path& path)
{
    // A picture that cannot be decoded turns into a bitmap of width 0, so the callers' size checks
    // fail with a readable message instead of dereferencing an empty result.
    const auto decoded = testing::DecodePngFile(path);
    return decoded ? decoded->bitmap : Bitmap(0, 0);
}

// Two lines from (100, 100) to the right, the second after the colour code "0" (red).
const Lines kTwoColours = { "origin = (100,100)", "displacement = 10", "axiom = \"F0F\"",
    "rules = {\"F\":\"F\"}", "iterations = 3" };

// Options and the colours they should produce for kTwoColours. Both lines have the same colour
// where the scheme has one drawing colour or where colour codes are off.
struct SchemeCase {
    const char* name;
    std::vector<std::string> options;
    Colour firstLine;
    Colour secondLine;
    Colour background;
};

// Each row draws the same two lines, so a difference in the pixels comes from the options.
class RenderCommandPng : public RenderCommand, public testing::WithParamInterface<SchemeCase> { };

TEST_P(RenderCommandPng, DrawsInSchemeColours)
{
    const auto& c = GetParam();
    Lines definition = kTwoColours;
    // With --no-color-codes the digit in the axiom would be refused, so it is taken out. Index 2
    // is the axiom line of kTwoColours; the two lines keep their places, as the colour code does
    // not move the pen.
    if (std::find(c.options.begin(), c.options.end(), "--no-color-codes") != c.options.end())
        definition[2] = "axiom = \"FF\"";
    WriteDefinition(definition);
    std::vector<std::string> args = c.options;
    args.insert(args.end(), { "-o", "{dir}/picture.png", "{file}" });
    const RunResult result = Run(args);
    ASSERT_EQ(result.status, kExitOk) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");

    const Bitmap png = PictureOf(dir_ / "picture.png");
    // These have to stop the test on failure: the pixel reads below assume a picture of 1000 by
    // 650, and a failed decode gives 0 by 0.
    ASSERT_EQ(png.Width(), 1000);
    ASSERT_EQ(png.Height(), 650);
    // Opposite corners of the picture are silver in each scheme, which shows that the surround
    // does not follow the chosen background.
    EXPECT_EQ(png.Pixel(0, 0), kSilver);
    EXPECT_EQ(png.Pixel(999, 649), kSilver);
    // A point far from both lines, so it shows the plain background.
    EXPECT_EQ(png.Pixel(500, 300), c.background);
    // With a step of 10 the first line covers x from 100 to 109 and the second 110 to 119. The
    // rule F to F leaves the axiom unchanged through its three iterations, so there are exactly
    // these two lines.
    EXPECT_EQ(png.Pixel(100, 100), c.firstLine);
    EXPECT_EQ(png.Pixel(115, 100), c.secondLine);
    EXPECT_EQ(png.Pixel(120, 100), c.background); // a line leaves out its end pixel
    // The exact set proves that writing the picture left no temporary file next to it.
    EXPECT_EQ(FolderContents(), (std::set<std::string> { "fractal.rvl", "picture.png" }));
}

// A Colour keeps red in its lowest byte, so this is red although the same digits would mean blue
// in the usual web order.
constexpr Colour kRed = 0x0000FF;

// Without --scheme the choice depends on the colour codes: coloured on black when they are on,
// green on black when they are off. The single-colour schemes ignore the "0" in the axiom, so the
// second line stays in the scheme's colour.
INSTANTIATE_TEST_SUITE_P(Schemes, RenderCommandPng,
    testing::Values(SchemeCase { "default_colored", {}, kLime, kRed, kBlack },
        SchemeCase { "colored", { "--scheme", "colored-on-black" }, kLime, kRed, kBlack },
        SchemeCase { "black_on_white", { "--scheme", "black-on-white" }, kBlack, kBlack, kWhite },
        SchemeCase { "white_on_black", { "--scheme=white-on-black" }, kWhite, kWhite, kBlack },
        SchemeCase { "green_on_black", { "--scheme", "green-on-black" }, kLime, kLime, kBlack },
        SchemeCase { "no_codes_default_green", { "--no-color-codes" }, kLime, kLime, kBlack },
        SchemeCase { "no_codes_chosen_scheme", { "--no-color-codes", "--scheme", "black-on-white" },
            kBlack, kBlack, kWhite }),
    [](const auto& row) { return std::string(row.param.name); });

// The upper-case extension shows that the format is recognised regardless of case, and the file
// keeps the name as given.
TEST_F(RenderCommand, SvgOutputReplacesExistingFile)
{
    WriteDefinition(kWithOrigin);
    const fs::path svg = dir_ / "picture.SVG";
    // The temporary stream closes at the end of this statement, so the old content is on disk
    // before the renderer runs.
    std::ofstream(svg) << "old content";
    const RunResult result = Run({ "-o", "{dir}/picture.SVG", "{file}" });
    ASSERT_EQ(result.status, kExitOk) << result.err;
    EXPECT_EQ(result.err, "");
    std::ifstream stream(svg, std::ios::binary);
    const std::string text { std::istreambuf_iterator<char>(stream), {} };
    EXPECT_NE(text.find("<svg"), std::string::npos);
    const auto end = text.rfind("</svg>");
    ASSERT_NE(end, std::string::npos);
    // Skips the 6 characters of the closing tag; after it just line ends may follow, so nothing
    // trails the drawing.
    EXPECT_EQ(text.find_first_not_of("\r\n", end + 6), std::string::npos);
    EXPECT_EQ(FolderContents(), (std::set<std::string> { "fractal.rvl", "picture.SVG" }));
}

// Each "]" moves the pen back without drawing, so the next line opens a new polyline; the
// heading line makes the trunk point up.
TEST_F(RenderCommand, SvgStartsANewPolylineAtEachRestore)
{
    WriteDefinition(kBranched);
    const RunResult result
        = Run({ "--branches", "--scheme", "black-on-white", "-o", "{dir}/y.svg", "{file}" });
    ASSERT_EQ(result.status, kExitOk) << result.err;
    std::ifstream stream(dir_ / "y.svg", std::ios::binary);
    const std::string text { std::istreambuf_iterator<char>(stream), {} };
    // From (100,100) with heading 90 the trunk goes up to (100,90), as y grows downwards. The
    // first branch turns by 45 degrees, and its step of 10 covers about 7.07 each way, rounded to
    // (107,83). The second starts again at (100,90) and mirrors it to (93,83).
    EXPECT_NE(text.find("points=\"100,100 100,90 107,83\""), std::string::npos) << text;
    EXPECT_NE(text.find("points=\"100,90 93,83\""), std::string::npos) << text;
    // Counts the opening tags, so an additional polyline that the two searches above would not
    // notice still fails the test.
    std::size_t polylines = 0;
    for (std::size_t at = text.find("<polyline"); at != std::string::npos;
         at = text.find("<polyline", at + 1))
        ++polylines;
    EXPECT_EQ(polylines, 2u);
}

// The two actions do not exclude each other: one run prints the last generation and writes the
// picture, and the summary is left out.
TEST_F(RenderCommand, OutputAndExpandTogether)
{
    WriteDefinition(kWithOrigin);
    const RunResult result = Run({ "--expand", "-o", "{dir}/picture.png", "{file}" });
    EXPECT_EQ(result.status, kExitOk);
    EXPECT_EQ(result.out, "F+F+F+F\n");
    EXPECT_EQ(PictureOf(dir_ / "picture.png").Width(), 1000);
}

// The parameter is the output path with its placeholder still in it, since the folder is not known
// until the fixture exists.
class RenderCommandWriteFailure : public RenderCommand,
                                  public testing::WithParamInterface<const char*> { };

// Covers two reasons for failure, a parent folder that does not exist and a target name already
// taken by a folder, for both PNG and SVG.
TEST_P(RenderCommandWriteFailure, NamesFileAndLeavesNothing)
{
    WriteDefinition(kWithOrigin);
    fs::create_directory(dir_ / "folder.png");
    fs::create_directory(dir_ / "folder.svg");
    // Taken after the two folders are made, so they belong to the expected state and a leftover
    // file would stand out.
    const auto before = FolderContents();
    // Expanded once here because the same path is needed both as an argument and in the expected
    // message.
    const std::string target = Expand(GetParam());
    const RunResult result = Run({ "-o", target, "{file}" });
    EXPECT_EQ(result.status, kExitCannotWrite);
    const std::string prefix = "ramivex-render: cannot write " + target + ": ";
    // The reason after the colon depends on the system and the target, so just the start is
    // compared. The next two checks demand at least one character of reason besides the line
    // break, and a single line in total.
    EXPECT_TRUE(result.err.starts_with(prefix)) << result.err;
    EXPECT_GT(result.err.size(), prefix.size() + 1);
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1);
    EXPECT_EQ(FolderContents(), before);
    // The folder listing is not recursive, so a temporary file written inside one of these folders
    // would otherwise go unnoticed.
    EXPECT_TRUE(fs::is_empty(dir_ / "folder.png"));
    EXPECT_TRUE(fs::is_empty(dir_ / "folder.svg"));
}

INSTANTIATE_TEST_SUITE_P(Targets, RenderCommandWriteFailure,
    testing::Values("{dir}/missing/picture.png", "{dir}/missing/picture.svg", "{dir}/folder.png",
        "{dir}/folder.svg"));

// Fit replaces the definition's own start point and step length: the two-step hook then spans
// the free height of the area.
TEST_F(RenderCommand, FitReplacesStartPointAndStep)
{
    WriteDefinition(kWithOrigin);
    const RunResult result = Run({ "--fit", "--expand", "-o", "{dir}/picture.png", "{file}" });
    EXPECT_EQ(result.status, kExitOk) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(PictureOf(dir_ / "picture.png").Width(), 1000);
}

// Nine doublings make 512 lines in a row. At the smallest displacement, 2, they span 1024 pixels,
// more than the 1000 of the whole picture, so no start point helps. The definition has no origin
// or displacement because --fit supplies both.
TEST_F(RenderCommand, FitReportsADrawingTooLargeForTheArea)
{
    WriteDefinition({ "axiom = \"F\"", "rules = {\"F\":\"FF\"}", "iterations = 9" });
    const RunResult result = Run({ "--fit", "-o", "{dir}/picture.png", "{file}" });
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err,
        Expand("ramivex-render: {file}: The drawing does not fit in the drawing area, even with a "
               "displacement of 2\n"));
    // A drawing that cannot be fitted leaves no picture behind, not even an empty one.
    EXPECT_EQ(FolderContents(), std::set<std::string> { "fractal.rvl" });
}

// The progress bar appears only on a terminal, and is erased at the end.
TEST_F(RenderCommand, ProgressBarOnlyOnATerminal)
{
    // 4^10 steps of 2 pixels: over a million symbols, so progress is reported during the walk.
    WriteDefinition({ "origin = (10,600)", "displacement = 2", "axiom = \"F\"",
        "rules = {\"F\":\"F+F-F-F+F\"}", "iterations = 9", "angle = 90" });
    // The default environment of Run is not a terminal, so standard error stays empty even for a
    // drawing this long.
    const RunResult quiet = Run({ "-o", "{dir}/quiet.png", "{file}" });
    EXPECT_EQ(quiet.err, "");

    // The first member of the environment tells the renderer that it writes to a terminal, so the
    // test needs no real one.
    const RunResult shown
        = Run({ "-o", "{dir}/shown.png", "{file}" }, RendererEnvironment { true, {} });
    EXPECT_EQ(shown.status, kExitOk);
    // The bar is redrawn on one line by returning the cursor to its start, so the text begins and
    // ends with a carriage return and holds no line break. Ending there lets whatever is printed
    // next start at the left edge.
    EXPECT_TRUE(shown.err.starts_with("\rdrawing [")) << shown.err;
    EXPECT_TRUE(shown.err.ends_with("\r")) << "the bar is erased";
    EXPECT_EQ(shown.err.find('\n'), std::string::npos);
}

} // namespace
} // namespace ramivex

/*
 * Checks PrintableName against a table of raw byte strings and the text expected for each.
 * Printable ASCII and well-formed UTF-8 text pass through unchanged, while control characters and
 * bytes that form no valid UTF-8 come out as visible escapes. Each row runs as a test of its own,
 * named after the row's first field.
 */
#include "cli/printable_name.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace ramivex {
namespace {

struct NameCase {
    const char* name;
    // A view rather than a char pointer, so that a row can hold a NUL byte: nul_and_delete uses
    // the sv suffix to keep what follows it.
    std::string_view raw;
    std::string_view printed;
};

class PrintableNameTable : public testing::TestWithParam<NameCase> { };

TEST_P(PrintableNameTable, EscapesWhatIsNotPrintableText)
{
    const auto& c = GetParam();
    EXPECT_EQ(PrintableName(c.raw), c.printed);
}

using namespace std::string_view_literals;

// The literals of c1_control_as_utf8 are split after \x9B because a hex escape takes in every hex
// digit that follows and would swallow the 1.
INSTANTIATE_TEST_SUITE_P(Table, PrintableNameTable,
    testing::Values(
        NameCase { "plain", "samples/koch-snowflake.rvl", "samples/koch-snowflake.rvl" },
        NameCase { "empty", "", "" },
        NameCase { "spaces_and_backslash_kept", "my file\\x.png", "my file\\x.png" },
        NameCase { "utf8_kept", "Fraktale/Schnee\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8C\xB2.rvl",
            "Fraktale/Schnee\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8C\xB2.rvl" },
        NameCase { "line_breaks_and_tab", "a\nb\r\tc", "a\\nb\\r\\tc" },
        NameCase { "escape_sequence", "\x1B[2J\x1B]0;x\a", "\\x1B[2J\\x1B]0;x\\x07" },
        NameCase { "nul_and_delete", "a\0b\x7F"sv, "a\\x00b\\x7F" },
        NameCase { "c1_control_as_utf8",
            "a\xC2\x9B"
            "1m",
            "a\\xC2\\x9B1m" },
        NameCase { "next_line_as_utf8", "a\xC2\x85z", "a\\xC2\\x85z" },
        NameCase { "no_break_space_kept", "a\xC2\xA0z", "a\xC2\xA0z" },
        NameCase { "latin1_byte", "caf\xE9.rvl", "caf\\xE9.rvl" },
        NameCase { "stray_continuation", "\x80x", "\\x80x" },
        NameCase { "overlong_slash", "\xC0\xAF", "\\xC0\\xAF" },
        NameCase { "surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80" },
        NameCase { "above_last_code_point", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80" },
        NameCase { "cut_sequence_at_end", "ab\xE2\x82", "ab\\xE2\\x82" },
        NameCase { "cut_sequence_before_ascii", "\xE2\x82z", "\\xE2\\x82z" }),
    [](const testing::TestParamInfo<NameCase>& row) { return std::string(row.param.name); });

} // namespace
} // namespace ramivex

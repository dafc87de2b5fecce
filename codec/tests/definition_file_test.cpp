#include "codec/definition_file.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace ramivex {
namespace {

using namespace std::literals;

using Lines = std::vector<std::string>;

constexpr std::array kEncodings
    = { TextEncoding::Utf8, TextEncoding::Utf8Bom, TextEncoding::Utf16LE, TextEncoding::Utf16BE };

struct DecodeCase {
    const char* name;
    std::string bytes;
    Lines lines;
    TextEncoding encoding;
    std::size_t invalidSequences;
};

class DecodeDefinitionFileTest : public testing::TestWithParam<DecodeCase> { };

TEST_P(DecodeDefinitionFileTest, SplitsLinesInTheMarkedEncoding)
{
    const DecodeCase& c = GetParam();
    const DecodedDefinition decoded = DecodeDefinitionFile(c.bytes);
    EXPECT_EQ(decoded.lines, c.lines);
    EXPECT_EQ(decoded.encoding, c.encoding);
    EXPECT_EQ(decoded.invalidSequences, c.invalidSequences);
}

const DecodeCase kDecodeCases[] = {
    // Line ends.
    { "Empty", "", {}, TextEncoding::Utf8, 0 },
    { "OnlyCrLf", "\r\n", { "" }, TextEncoding::Utf8, 0 },
    { "OnlyLf", "\n", { "" }, TextEncoding::Utf8, 0 },
    { "OnlyCr", "\r", { "" }, TextEncoding::Utf8, 0 },
    { "NoFinalBreak", "axiom F", { "axiom F" }, TextEncoding::Utf8, 0 },
    { "CrLf", "a\r\nb\r\n", { "a", "b" }, TextEncoding::Utf8, 0 },
    { "Lf", "a\nb\n", { "a", "b" }, TextEncoding::Utf8, 0 },
    { "Cr", "a\rb\r", { "a", "b" }, TextEncoding::Utf8, 0 },
    { "Mixed", "a\r\n\nb\r\rc", { "a", "", "b", "", "c" }, TextEncoding::Utf8, 0 },
    { "LfCrIsTwoBreaks", "\n\r", { "", "" }, TextEncoding::Utf8, 0 },
    { "EmptyLastLineKept", "a\r\n\r\n", { "a", "" }, TextEncoding::Utf8, 0 },
    { "NulKept", "a\0b"s, { "a\0b"s }, TextEncoding::Utf8, 0 },
    { "MultiByte", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
        { "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80" }, TextEncoding::Utf8, 0 },
    // UTF-8 with a mark.
    { "Utf8Bom",
        "\xEF\xBB\xBF"
        "axiom F\r\n",
        { "axiom F" }, TextEncoding::Utf8Bom, 0 },
    { "Utf8BomOnly", "\xEF\xBB\xBF", {}, TextEncoding::Utf8Bom, 0 },
    { "Utf8SecondBomIsText", "\xEF\xBB\xBF\xEF\xBB\xBFx", { "\xEF\xBB\xBFx" },
        TextEncoding::Utf8Bom, 0 },
    { "Utf8BomLaterIsText", "a\xEF\xBB\xBF", { "a\xEF\xBB\xBF" }, TextEncoding::Utf8, 0 },
    // Invalid UTF-8 is kept byte for byte and counted.
    { "StrayByte",
        "a\xFF"
        "b\r\n",
        { "a\xFF"
          "b" },
        TextEncoding::Utf8, 1 },
    { "LoneFFIsNoMark", "\xFF", { "\xFF" }, TextEncoding::Utf8, 1 },
    { "TruncatedSequence", "\xE2\x82x", { "\xE2\x82x" }, TextEncoding::Utf8, 1 },
    { "TruncatedByLineEnd", "\xE2\r\x82", { "\xE2", "\x82" }, TextEncoding::Utf8, 2 },
    { "Overlong", "\xC0\xAF", { "\xC0\xAF" }, TextEncoding::Utf8, 2 },
    { "EncodedSurrogate", "\xED\xA0\x80", { "\xED\xA0\x80" }, TextEncoding::Utf8, 3 },
    { "AboveUnicode", "\xF4\x90\x80\x80", { "\xF4\x90\x80\x80" }, TextEncoding::Utf8, 4 },
    // UTF-16.
    { "Utf16LE",
        "\xFF\xFE"
        "a\0\r\0\n\0\xE9\0\r\0b\0\n\0"s,
        { "a", "\xC3\xA9", "b" }, TextEncoding::Utf16LE, 0 },
    { "Utf16BE", "\xFE\xFF\0a\0\n\0b"s, { "a", "b" }, TextEncoding::Utf16BE, 0 },
    { "Utf16BomOnly", "\xFF\xFE", {}, TextEncoding::Utf16LE, 0 },
    { "Utf16Pair", "\xFF\xFE\x3D\xD8\x00\xDE"s, { "\xF0\x9F\x98\x80" }, TextEncoding::Utf16LE, 0 },
    { "Utf16LoneHighSurrogate", "\xFE\xFF\xD8\x3D\0a"s,
        { "\xED\xA0\xBD"
          "a" },
        TextEncoding::Utf16BE, 1 },
    { "Utf16LoneLowSurrogate", "\xFF\xFE\x00\xDE"s, { "\xED\xB8\x80" }, TextEncoding::Utf16LE, 1 },
    { "Utf16HighBeforeBreak", "\xFF\xFE\x3D\xD8\n\0\x00\xDE"s, { "\xED\xA0\xBD", "\xED\xB8\x80" },
        TextEncoding::Utf16LE, 2 },
    { "Utf16OddByte",
        "\xFF\xFE"
        "a\0b"s,
        { "a\xEF\xBF\xBD" }, TextEncoding::Utf16LE, 1 },
    { "Utf16OddByteAfterBreak",
        "\xFF\xFE"
        "a\0\n\0b"s,
        { "a", "\xEF\xBF\xBD" }, TextEncoding::Utf16LE, 1 },
};

INSTANTIATE_TEST_SUITE_P(Cases, DecodeDefinitionFileTest, testing::ValuesIn(kDecodeCases),
    [](const auto& param) { return std::string(param.param.name); });

struct EncodeCase {
    const char* name;
    Lines lines;
    TextEncoding encoding;
    std::string bytes;
};

class EncodeDefinitionFileTest : public testing::TestWithParam<EncodeCase> { };

TEST_P(EncodeDefinitionFileTest, WritesEveryLineWithCrLf)
{
    const EncodeCase& c = GetParam();
    EXPECT_EQ(EncodeDefinitionFile(c.lines, c.encoding), c.bytes);
}

const EncodeCase kEncodeCases[] = {
    { "NoLinesUtf8", {}, TextEncoding::Utf8, "" },
    { "NoLinesUtf8Bom", {}, TextEncoding::Utf8Bom, "\xEF\xBB\xBF" },
    { "NoLinesUtf16", {}, TextEncoding::Utf16LE, "\xFF\xFE" },
    { "EmptyLastLine", { "a", "" }, TextEncoding::Utf8, "a\r\n\r\n" },
    { "Utf8Bom", { "a" }, TextEncoding::Utf8Bom,
        "\xEF\xBB\xBF"
        "a\r\n" },
    { "InvalidUtf8Kept", { "\xFF\xC0" }, TextEncoding::Utf8, "\xFF\xC0\r\n" },
    { "Utf16LE", { "\xC3\xA9" }, TextEncoding::Utf16LE, "\xFF\xFE\xE9\0\r\0\n\0"s },
    { "Utf16BE", { "\xC3\xA9" }, TextEncoding::Utf16BE, "\xFE\xFF\0\xE9\0\r\0\n"s },
    { "Utf16Pair", { "\xF0\x9F\x98\x80" }, TextEncoding::Utf16LE,
        "\xFF\xFE\x3D\xD8\x00\xDE\r\0\n\0"s },
    { "Utf16SurrogateUnit", { "\xED\xA0\xBD" }, TextEncoding::Utf16BE,
        "\xFE\xFF\xD8\x3D\0\r\0\n"s },
    { "Utf16ReplacesInvalid",
        { "a\xFF\xE2\x82"
          "b" },
        TextEncoding::Utf16LE,
        "\xFF\xFE"
        "a\0\xFD\xFF\xFD\xFF"
        "b\0\r\0\n\0"s },
    // Text that starts like a mark gets a real one, or reading would eat it.
    { "LeadingFeffGetsMark", { "\xEF\xBB\xBFx" }, TextEncoding::Utf8,
        "\xEF\xBB\xBF\xEF\xBB\xBFx\r\n" },
    { "LeadingFFFEGetsMark", { "\xFF\xFEx" }, TextEncoding::Utf8, "\xEF\xBB\xBF\xFF\xFEx\r\n" },
    { "LeadingFEFFGetsMark", { "\xFE\xFF" }, TextEncoding::Utf8, "\xEF\xBB\xBF\xFE\xFF\r\n" },
};

INSTANTIATE_TEST_SUITE_P(Cases, EncodeDefinitionFileTest, testing::ValuesIn(kEncodeCases),
    [](const auto& param) { return std::string(param.param.name); });

struct ReplaceCase {
    const char* name;
    std::string bytes;
    Lines shown;
};

class ReplaceInvalidSequencesTest : public testing::TestWithParam<ReplaceCase> { };

// What the decoder counts is what a display shows: one U+FFFD per invalid sequence.
TEST_P(ReplaceInvalidSequencesTest, ShowsOneReplacementPerCountedSequence)
{
    const ReplaceCase& c = GetParam();
    EXPECT_EQ(ReplaceInvalidSequences(DecodeDefinitionFile(c.bytes)), c.shown);
}

const ReplaceCase kReplaceCases[] = {
    { "ValidUnchanged", "a\xC3\xA9\r\n\xF0\x9F\x98\x80", { "a\xC3\xA9", "\xF0\x9F\x98\x80" } },
    { "RealReplacementKept", "\xEF\xBF\xBD", { "\xEF\xBF\xBD" } },
    { "StrayByte",
        "a\xFF"
        "b",
        { "a\xEF\xBF\xBD"
          "b" } },
    { "TruncatedSequence", "\xE2\x82x", { "\xEF\xBF\xBDx" } },
    { "Utf8EncodedSurrogate", "\xED\xA0\x80", { "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" } },
    { "Utf8BomStrayByte", "\xEF\xBB\xBF\x80", { "\xEF\xBF\xBD" } },
    { "Utf16LoneHighSurrogate", "\xFE\xFF\xD8\x3D\0a"s,
        { "\xEF\xBF\xBD"
          "a" } },
    { "Utf16LoneLowSurrogate", "\xFF\xFE\x00\xDE"s, { "\xEF\xBF\xBD" } },
    { "Utf16TwoHighSurrogates", "\xFF\xFE\x3D\xD8\x3D\xD8"s, { "\xEF\xBF\xBD\xEF\xBF\xBD" } },
    { "Utf16PairKept", "\xFF\xFE\x3D\xD8\x00\xDE"s, { "\xF0\x9F\x98\x80" } },
    { "Utf16OddByte",
        "\xFF\xFE"
        "a\0b"s,
        { "a\xEF\xBF\xBD" } },
};

INSTANTIATE_TEST_SUITE_P(Cases, ReplaceInvalidSequencesTest, testing::ValuesIn(kReplaceCases),
    [](const auto& param) { return std::string(param.param.name); });

std::size_t CountReplacements(const Lines& lines)
{
    constexpr std::string_view replacement = "\xEF\xBF\xBD";
    std::size_t count = 0;
    for (const std::string& line : lines) {
        for (std::size_t at = line.find(replacement); at != std::string::npos;
             at = line.find(replacement, at + 1))
            ++count;
    }
    return count;
}

TEST(DefinitionFileRoundTrip, Utf8FileWithCrLfComesBackByteForByte)
{
    const std::string bytes = "axiom F\xFF\xC0\r\n\r\n\xE2\x82\r\nrules {F=F+F}\r\n";
    const DecodedDefinition decoded = DecodeDefinitionFile(bytes);
    EXPECT_EQ(decoded.invalidSequences, 3u);
    EXPECT_EQ(EncodeDefinitionFile(decoded.lines, decoded.encoding), bytes);
}

// Random files built from the bytes that matter (marks, line ends, surrogate halves, lead
// and continuation bytes): the lines read from any file come back unchanged when written
// in UTF-8, and in UTF-16 when the file was UTF-16 or had no invalid sequences.
TEST(DefinitionFileRoundTrip, LinesSurviveWritingAndReading)
{
    const std::string_view alphabet = "\r\n\0a \xFF\xFE\xEF\xBB\xBF\xD8\xDC\xDF\xE2\x82\xAC\x80"
                                      "\xC3\xA9\xED\xA0\xF0\x9F\x98\xF4\x90"sv;
    const std::string_view marks[] = { "", "\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF" };
    std::mt19937 random(20240601);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<std::size_t> length(0, 24);
    std::uniform_int_distribution<std::size_t> mark(0, 3);
    for (int round = 0; round < 5000; ++round) {
        std::string bytes(marks[mark(random)]);
        for (std::size_t n = length(random); n > 0; --n)
            bytes.push_back(alphabet[pick(random)]);
        const DecodedDefinition decoded = DecodeDefinitionFile(bytes);
        // The alphabet cannot spell U+FFFD itself, so every one shown stands for a sequence.
        const Lines shown = ReplaceInvalidSequences(decoded);
        ASSERT_EQ(DecodeDefinitionFile(EncodeDefinitionFile(shown, TextEncoding::Utf8Bom))
                      .invalidSequences,
            0u)
            << "file " << testing::PrintToString(bytes);
        ASSERT_EQ(CountReplacements(shown), decoded.invalidSequences)
            << "file " << testing::PrintToString(bytes);
        const bool fromUtf16 = decoded.encoding == TextEncoding::Utf16LE
            || decoded.encoding == TextEncoding::Utf16BE;
        for (const TextEncoding encoding : kEncodings) {
            const bool toUtf16
                = encoding == TextEncoding::Utf16LE || encoding == TextEncoding::Utf16BE;
            if (toUtf16 && !fromUtf16 && decoded.invalidSequences != 0)
                continue;
            const std::string written = EncodeDefinitionFile(decoded.lines, encoding);
            ASSERT_EQ(DecodeDefinitionFile(written).lines, decoded.lines)
                << "file " << testing::PrintToString(bytes) << ", written as "
                << static_cast<int>(encoding);
        }
    }
}

} // namespace
} // namespace ramivex

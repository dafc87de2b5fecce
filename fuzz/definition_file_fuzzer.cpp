// Definition files of any bytes: reading, writing in the encoding read and reading again must
// give the same lines, every byte or code unit that is not a line end must survive (the
// invalid ones are kept, as the codec promises, and counted), and the file functions must
// store and return the bytes unchanged.

#include "codec/definition_file.h"
#include "codec/file_access.h"
#include "engine/testing/scratch_folder.h"
#include "fuzz/fuzz_input.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace ramivex {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// Whether `text` is well-formed UTF-8: shortest forms only, no surrogates, at most U+10FFFF.
bool IsValidUtf8(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        std::size_t length = 0;
        char32_t value = 0;
        if (lead < 0x80) {
            ++at;
            continue;
        }
        if ((lead & 0xE0) == 0xC0) {
            length = 2;
            value = lead & 0x1Fu;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            value = lead & 0x0Fu;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            value = lead & 0x07u;
        } else {
            return false;
        }
        if (at + length > text.size())
            return false;
        for (std::size_t i = 1; i < length; ++i) {
            const auto next = static_cast<unsigned char>(text[at + i]);
            if ((next & 0xC0) != 0x80)
                return false;
            value = (value << 6) | (next & 0x3Fu);
        }
        const char32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return false;
        at += length;
    }
    return true;
}

// `units` with every line end (CR LF, LF or CR) written as CR LF and one added after a last
// line that has none: what writing the lines of a file back must give.
template <typename Unit> std::basic_string<Unit> WithCrLf(const std::basic_string<Unit>& units)
{
    std::basic_string<Unit> result;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const Unit unit = units[i];
        if (unit == Unit('\r') || unit == Unit('\n')) {
            result += Unit('\r');
            result += Unit('\n');
            if (unit == Unit('\r') && i + 1 < units.size() && units[i + 1] == Unit('\n'))
                ++i;
        } else {
            result += unit;
        }
    }
    if (!result.empty() && result.back() != Unit('\n')) {
        result += Unit('\r');
        result += Unit('\n');
    }
    return result;
}

std::u16string Utf16Units(std::string_view bytes, bool bigEndian)
{
    std::u16string units;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        units += static_cast<char16_t>(bigEndian ? first << 8 | second : second << 8 | first);
    }
    return units;
}

std::size_t UnpairedSurrogates(const std::u16string& units)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00
            && units[i + 1] <= 0xDFFF)
            ++i;
        else if (unit >= 0xD800 && unit <= 0xDFFF)
            ++count;
    }
    return count;
}

// Reading any bytes loses nothing: written back in their encoding, the file differs only in
// its line ends (and an odd last byte of UTF-16, which becomes U+FFFD and is counted).
void CheckFileBytes(std::string_view bytes)
{
    const DecodedDefinition decoded = DecodeDefinitionFile(bytes);
    const std::string shown = Quoted(bytes);
    for (const std::string& line : decoded.lines)
        Require(line.find_first_of("\r\n") == std::string::npos, "lines hold no line ends", shown);

    const std::string written = EncodeDefinitionFile(decoded.lines, decoded.encoding);
    const DecodedDefinition again = DecodeDefinitionFile(written);
    Require(again.lines == decoded.lines, "written and read again, the lines are the same",
        shown + "\n" + Quoted(written));
    Require(again.encoding == decoded.encoding, "written and read again, the encoding is the same",
        shown);
    Require(again.invalidSequences <= decoded.invalidSequences, "writing adds no invalid sequences",
        shown);

    // What the window shows is valid text, and the very lines when nothing was invalid.
    const std::vector<std::string> replaced = ReplaceInvalidSequences(decoded);
    Require(replaced.size() == decoded.lines.size(), "replacing keeps every line", shown);
    for (const std::string& line : replaced)
        Require(IsValidUtf8(line), "replaced lines are valid UTF-8", shown);
    if (decoded.invalidSequences == 0)
        Require(replaced == decoded.lines, "valid lines are shown as they are", shown);

    switch (decoded.encoding) {
    case TextEncoding::Utf8:
        Require(written == WithCrLf(std::string(bytes)), "a UTF-8 file keeps every byte", shown);
        Require((decoded.invalidSequences == 0) == IsValidUtf8(bytes), "invalid UTF-8 is counted",
            shown);
        break;
    case TextEncoding::Utf8Bom: {
        const std::string_view text = bytes.substr(kUtf8Mark.size());
        Require(written == std::string(kUtf8Mark) + WithCrLf(std::string(text)),
            "a UTF-8 file with a mark keeps every byte", shown);
        Require((decoded.invalidSequences == 0) == IsValidUtf8(text), "invalid UTF-8 is counted",
            shown);
        break;
    }
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE: {
        const bool bigEndian = decoded.encoding == TextEncoding::Utf16BE;
        std::u16string units = Utf16Units(bytes.substr(2), bigEndian);
        const std::size_t expectedInvalid = UnpairedSurrogates(units) + bytes.size() % 2;
        Require(decoded.invalidSequences == expectedInvalid,
            "unpaired surrogates and an odd last byte are counted", shown);
        if (bytes.size() % 2 != 0)
            units += u'\uFFFD';
        std::u16string expected = u"\uFEFF" + WithCrLf(units);
        Require(Utf16Units(written, bigEndian) == expected && written.size() % 2 == 0,
            "a UTF-16 file keeps every code unit", shown);
        break;
    }
    }
}

// Lines as the window holds them (any bytes but line ends) survive a round trip through every
// encoding: exactly in UTF-8; in UTF-16 exactly when they are valid, and otherwise as text
// that then stays as it is.
void CheckLines(const std::vector<std::string>& lines)
{
    const std::string shown = QuotedLines(lines);
    bool valid = true;
    for (const std::string& line : lines)
        valid = valid && IsValidUtf8(line);
    for (const TextEncoding encoding : { TextEncoding::Utf8, TextEncoding::Utf8Bom,
             TextEncoding::Utf16LE, TextEncoding::Utf16BE }) {
        const DecodedDefinition read = DecodeDefinitionFile(EncodeDefinitionFile(lines, encoding));
        const bool utf8 = encoding == TextEncoding::Utf8 || encoding == TextEncoding::Utf8Bom;
        if (utf8 || valid) {
            Require(read.lines == lines, "lines survive writing and reading", shown);
            Require((read.invalidSequences == 0) == valid, "invalid UTF-8 is counted", shown);
        } else {
            Require(read.lines.size() == lines.size(), "no line is lost", shown);
            Require(DecodeDefinitionFile(EncodeDefinitionFile(read.lines, encoding)).lines
                    == read.lines,
                "replaced text stays as it is", shown);
        }
        // Text that starts like a mark gets a real one, so that no byte is taken for it.
        if (encoding == TextEncoding::Utf8)
            Require(read.encoding == TextEncoding::Utf8
                    || (read.encoding == TextEncoding::Utf8Bom && !lines.empty()),
                "UTF-8 is read back as UTF-8", shown);
        else
            Require(read.encoding == encoding, "the mark gives the encoding back", shown);
    }
}

// The bytes of a save are those of the next open.
void CheckFileAccess(std::string_view bytes)
{
    // Made once and removed at exit.
    static const testing::ScratchFolder folder(
        "ramivex-fuzz", testing::ScratchFolder::InMemoryWherePossible());
    Require(folder.Made(), "a scratch folder can be made");
    const std::string path = (folder / "definition.rvl").string();
    Require(WriteFileAtomically(path, bytes).Ok(), "a scratch file can be written");
    std::string read;
    Require(ReadFileBytes(path, read).Ok(), "a scratch file can be read");
    Require(read == bytes, "a saved file reads back byte for byte", Quoted(bytes));
}

} // namespace
} // namespace ramivex

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace ramivex;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckFileBytes(bytes);

    // The same bytes as lines of the definition box.
    std::vector<std::string> lines;
    std::string line;
    for (const char c : bytes) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += c;
        }
    }
    if (!line.empty())
        lines.push_back(line);
    CheckLines(lines);

    // A file on disk for one input in sixteen: the write is synced, which costs time.
    if (size > 0 && data[0] % 16 == 0)
        CheckFileAccess(bytes);
    return 0;
}

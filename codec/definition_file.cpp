#include "codec/definition_file.h"

#include <cstdint>

namespace ramivex {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LEBom = "\xFF\xFE";
constexpr std::string_view kUtf16BEBom = "\xFE\xFF";
constexpr char32_t kReplacement = 0xFFFD;

// One step through UTF-8 text: a code point and its length in bytes, or, when `valid` is
// false, the length of the invalid stretch (at least one byte) to step over. The stretch
// is the longest start of a sequence that could still have been valid, so that "\xE2\x82"
// before an ASCII letter is one invalid sequence, not two.
struct Utf8Step {
    char32_t codePoint = 0;
    std::size_t length = 1;
    bool valid = false;
};

// Reads the sequence at `text[at]`. With `allowSurrogates`, the three-byte forms of
// U+D800 .. U+DFFF (generalised UTF-8) count as valid and yield the surrogate itself.
Utf8Step StepUtf8(std::string_view text, std::size_t at, bool allowSurrogates)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return { lead, 1, true };

    std::size_t length = 0;
    char32_t codePoint = 0;
    // The allowed range of the second byte; later bytes are always 0x80 .. 0xBF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0Fu;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED && !allowSurrogates)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07u;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return {};
    }

    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = at + i < text.size() ? byte(at + i) : 0;
        const bool fits = i == 1 ? next >= low && next <= high : next >= 0x80 && next <= 0xBF;
        if (!fits)
            return { 0, i, false };
        codePoint = (codePoint << 6) | (next & 0x3Fu);
    }
    return { codePoint, length, true };
}

// Appends `codePoint` in UTF-8; surrogates get their generalised three-byte form.
void AppendUtf8(std::string& out, char32_t codePoint)
{
    const auto put = [&](char32_t value) { out.push_back(static_cast<char>(value)); };
    if (codePoint < 0x80) {
        put(codePoint);
    } else if (codePoint < 0x800) {
        put(0xC0 | (codePoint >> 6));
        put(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        put(0xE0 | (codePoint >> 12));
        put(0x80 | ((codePoint >> 6) & 0x3F));
        put(0x80 | (codePoint & 0x3F));
    } else {
        put(0xF0 | (codePoint >> 18));
        put(0x80 | ((codePoint >> 12) & 0x3F));
        put(0x80 | ((codePoint >> 6) & 0x3F));
        put(0x80 | (codePoint & 0x3F));
    }
}

bool IsSurrogate(char32_t codePoint)
{
    return codePoint >= 0xD800 && codePoint <= 0xDFFF;
}

std::size_t CountInvalidUtf8(std::string_view text)
{
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Step step = StepUtf8(text, at, false);
        if (!step.valid)
            ++count;
        at += step.length;
    }
    return count;
}

// Collects lines from a stream of characters or bytes: a CR, an LF or a CR LF pair ends a
// line, and the text after the last break becomes a line only if it is not empty.
class LineSplitter {
public:
    // Takes one unit of text; returns true if it was part of a line break.
    bool TakeBreak(char32_t unit)
    {
        if (unit == '\n' && afterCr_) {
            afterCr_ = false;
            return true;
        }
        afterCr_ = unit == '\r';
        if (unit == '\r' || unit == '\n') {
            lines_.push_back(std::move(current_));
            current_.clear();
            return true;
        }
        return false;
    }

    std::string& Current() { return current_; }

    std::vector<std::string> Finish()
    {
        if (!current_.empty())
            lines_.push_back(std::move(current_));
        return std::move(lines_);
    }

private:
    std::vector<std::string> lines_;
    std::string current_;
    bool afterCr_ = false;
};

void DecodeUtf8(std::string_view text, DecodedDefinition& result)
{
    result.invalidSequences = CountInvalidUtf8(text);
    LineSplitter splitter;
    for (const char byte : text) {
        if (!splitter.TakeBreak(static_cast<unsigned char>(byte)))
            splitter.Current().push_back(byte);
    }
    result.lines = splitter.Finish();
}

void DecodeUtf16(std::string_view text, bool bigEndian, DecodedDefinition& result)
{
    const auto unitAt = [&](std::size_t i) {
        const auto first = static_cast<unsigned char>(text[i]);
        const auto second = static_cast<unsigned char>(text[i + 1]);
        return static_cast<char32_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    };
    const std::size_t units = text.size() / 2;
    LineSplitter splitter;
    for (std::size_t i = 0; i < units; ++i) {
        char32_t unit = unitAt(2 * i);
        if (splitter.TakeBreak(unit))
            continue;
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units) {
            const char32_t next = unitAt(2 * (i + 1));
            if (next >= 0xDC00 && next <= 0xDFFF) {
                unit = 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00);
                ++i;
            }
        }
        if (IsSurrogate(unit))
            ++result.invalidSequences;
        AppendUtf8(splitter.Current(), unit);
    }
    if (text.size() % 2 != 0) {
        AppendUtf8(splitter.Current(), kReplacement);
        ++result.invalidSequences;
    }
    result.lines = splitter.Finish();
}

void AppendUtf16Unit(std::string& out, char32_t unit, bool bigEndian)
{
    const auto high = static_cast<char>(unit >> 8);
    const auto low = static_cast<char>(unit & 0xFF);
    out.push_back(bigEndian ? high : low);
    out.push_back(bigEndian ? low : high);
}

void AppendUtf16Line(std::string& out, std::string_view line, bool bigEndian)
{
    for (std::size_t at = 0; at < line.size();) {
        const Utf8Step step = StepUtf8(line, at, true);
        const char32_t codePoint = step.valid ? step.codePoint : kReplacement;
        if (codePoint >= 0x10000) {
            AppendUtf16Unit(out, 0xD800 + ((codePoint - 0x10000) >> 10), bigEndian);
            AppendUtf16Unit(out, 0xDC00 + ((codePoint - 0x10000) & 0x3FF), bigEndian);
        } else {
            AppendUtf16Unit(out, codePoint, bigEndian);
        }
        at += step.length;
    }
    AppendUtf16Unit(out, '\r', bigEndian);
    AppendUtf16Unit(out, '\n', bigEndian);
}

} // namespace

DecodedDefinition DecodeDefinitionFile(std::string_view bytes)
{
    DecodedDefinition result;
    if (bytes.starts_with(kUtf8Bom)) {
        result.encoding = TextEncoding::Utf8Bom;
        DecodeUtf8(bytes.substr(kUtf8Bom.size()), result);
    } else if (bytes.starts_with(kUtf16LEBom)) {
        result.encoding = TextEncoding::Utf16LE;
        DecodeUtf16(bytes.substr(kUtf16LEBom.size()), false, result);
    } else if (bytes.starts_with(kUtf16BEBom)) {
        result.encoding = TextEncoding::Utf16BE;
        DecodeUtf16(bytes.substr(kUtf16BEBom.size()), true, result);
    } else {
        result.encoding = TextEncoding::Utf8;
        DecodeUtf8(bytes, result);
    }
    return result;
}

std::vector<std::string> ReplaceInvalidSequences(const DecodedDefinition& decoded)
{
    // UTF-16 decoding leaves its lone surrogates as generalised UTF-8 and nothing else invalid;
    // in UTF-8 files those three bytes are three stray sequences, counted so.
    const bool utf16
        = decoded.encoding == TextEncoding::Utf16LE || decoded.encoding == TextEncoding::Utf16BE;
    std::vector<std::string> lines;
    lines.reserve(decoded.lines.size());
    for (const std::string& line : decoded.lines) {
        std::string& shown = lines.emplace_back();
        shown.reserve(line.size());
        for (std::size_t at = 0; at < line.size();) {
            const Utf8Step step = StepUtf8(line, at, utf16);
            if (step.valid && !IsSurrogate(step.codePoint))
                shown.append(line, at, step.length);
            else
                AppendUtf8(shown, kReplacement);
            at += step.length;
        }
    }
    return lines;
}

std::string EncodeDefinitionFile(const std::vector<std::string>& lines, TextEncoding encoding)
{
    std::string out;
    switch (encoding) {
    case TextEncoding::Utf8:
    case TextEncoding::Utf8Bom: {
        std::size_t size = kUtf8Bom.size();
        for (const std::string& line : lines)
            size += line.size() + 2;
        out.reserve(size);
        if (encoding == TextEncoding::Utf8Bom)
            out += kUtf8Bom;
        for (const std::string& line : lines) {
            out += line;
            out += "\r\n";
        }
        // Without a mark, text that starts like one would lose its first bytes when read.
        if (encoding == TextEncoding::Utf8
            && (out.starts_with(kUtf8Bom) || out.starts_with(kUtf16LEBom)
                || out.starts_with(kUtf16BEBom)))
            out.insert(0, kUtf8Bom);
        break;
    }
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE: {
        const bool bigEndian = encoding == TextEncoding::Utf16BE;
        AppendUtf16Unit(out, 0xFEFF, bigEndian);
        for (const std::string& line : lines)
            AppendUtf16Line(out, line, bigEndian);
        break;
    }
    }
    return out;
}

} // namespace ramivex

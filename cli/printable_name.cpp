/*
 * Rewrites a name so that it stays on one line of a message. PrintableName walks the bytes from
 * the front: SequenceLength measures and decodes the next UTF-8 sequence, IsControl decides
 * whether it may be kept, and AppendByteEscape spells out the bytes that may not.
 */
#include "cli/printable_name.h"

#include <cstddef>
#include <cstdint>

namespace ramivex {

namespace {

// The length of the valid UTF-8 sequence at the start of `text`, or 0 where none starts
// there (a stray continuation byte, an overlong form, a surrogate, a value above U+10FFFF or
// a cut sequence). Sets `codePoint` to its value.
std::size_t SequenceLength(std::string_view text, char32_t& codePoint)
{
    const auto byte = [&text](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    // Needs a non-empty `text`; the loop in PrintableName sees to that.
    const std::uint8_t lead = byte(0);
    std::size_t length = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of values below
    // 0x80.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1Fu;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0Fu;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07u;
        least = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0u) != 0x80u)
            return 0;
        // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        codePoint = (codePoint << 6) | (byte(i) & 0x3Fu);
    }
    // The lead byte alone does not rule these out: E0 80 80 decodes to 0, below 0x800, and F4 90
    // 80 80 to 0x110000.
    if (codePoint < least || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

bool IsControl(char32_t codePoint)
{
    return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F);
}

void AppendByteEscape(std::string& text, char byte)
{
    constexpr std::string_view kDigits = "0123456789ABCDEF";
    // Where char is signed, a byte from 0x80 up would be negative and give a wrong index into
    // kDigits.
    const auto value = static_cast<std::uint8_t>(byte);
    text += "\\x";
    text += kDigits[value >> 4];
    text += kDigits[value & 0x0Fu];
}

} // namespace

std::string PrintableName(std::string_view name)
{
    std::string printable;
    printable.reserve(name.size());
    while (!name.empty()) {
        char32_t codePoint = 0;
        const std::size_t length = SequenceLength(name, codePoint);
        if (length == 0) {
            AppendByteEscape(printable, name.front());
            // Only one byte is dropped, so a valid sequence right after a bad byte is still kept.
            name.remove_prefix(1);
            continue;
        }
        if (!IsControl(codePoint)) {
            printable += name.substr(0, length);
        } else if (codePoint == '\t') {
            printable += "\\t";
        } else if (codePoint == '\n') {
            printable += "\\n";
        } else if (codePoint == '\r') {
            printable += "\\r";
        } else {
            // A C1 control takes two bytes: U+0085 becomes "\xC2\x85".
            for (std::size_t i = 0; i < length; ++i)
                AppendByteEscape(printable, name[i]);
        }
        name.remove_prefix(length);
    }
    return printable;
}

} // namespace ramivex

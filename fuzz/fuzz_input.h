#pragma once

// What every fuzz target shares: reading structured values off the fuzzer's bytes, and
// stopping with a message when a property fails, so that libFuzzer records the input.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace ramivex {

// Reads values from the front of the input; once it is used up every value is zero or
// empty, so any input decodes to something.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size)
        : rest_(reinterpret_cast<const char*>(data), size)
    {
    }

    bool Empty() const { return rest_.empty(); }

    std::uint8_t Byte()
    {
        if (rest_.empty())
            return 0;
        const auto value = static_cast<std::uint8_t>(rest_.front());
        rest_.remove_prefix(1);
        return value;
    }

    // A value in 0 .. count-1; count must not be zero.
    std::size_t Below(std::size_t count) { return Byte() % count; }

    // The text up to the next `separator` (which is consumed) or to the end.
    std::string Until(char separator)
    {
        const std::size_t end = rest_.find(separator);
        std::string text(rest_.substr(0, end));
        rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
        return text;
    }

    // Everything not read yet, split at `separator`; an empty rest gives no parts.
    std::vector<std::string> RestSplit(char separator)
    {
        std::vector<std::string> parts;
        while (!rest_.empty())
            parts.push_back(Until(separator));
        return parts;
    }

private:
    std::string_view rest_;
};

// Stops the run when a property does not hold: libFuzzer keeps the input as a crash.
inline void Require(bool holds, std::string_view property, std::string_view detail = {})
{
    if (holds)
        return;
    // printf is given no null pointer, not even for an empty text.
    if (detail.empty())
        detail = "";
    std::fprintf(stderr, "Property failed: %.*s\n%.*s\n", static_cast<int>(property.size()),
        property.data(), static_cast<int>(detail.size()), detail.data());
    std::abort();
}

// Printable form of a text for a failure message: bytes outside ASCII as \xNN.
inline std::string Quoted(std::string_view text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && c != '\\' && c != '"') {
            quoted += c;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            quoted += escaped;
        }
    }
    return quoted + "\"";
}

inline std::string QuotedLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& line : lines)
        text += Quoted(line) + "\n";
    return text;
}

} // namespace ramivex

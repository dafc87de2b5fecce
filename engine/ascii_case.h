#pragma once

#include <string>
#include <string_view>

namespace ramivex {

// Case in the ASCII letters only: every other byte, UTF-8 sequences included, stays as it is,
// whatever the locale.

constexpr char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char UpperAscii(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string LowerAscii(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        c = LowerAscii(c);
    return lower;
}

} // namespace ramivex

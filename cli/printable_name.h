#pragma once

#include <string>
#include <string_view>

namespace ramivex {

// `name` as the renderer prints it in a one-line message: valid UTF-8 that a terminal shows
// as text is kept as it is, while control characters (C0, DEL and C1) and bytes that are not
// valid UTF-8 are written as escapes — "\t", "\n" and "\r", else "\xHH" for each byte, in
// upper-case hexadecimal — so that a name can neither break the line nor drive the terminal.
// A backslash stays as it is.
std::string PrintableName(std::string_view name);

} // namespace ramivex

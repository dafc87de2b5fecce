#pragma once

#include <cstdint>
#include <functional>
#include <ostream>

namespace ramivex {

// Fills `rgb` (3 bytes a pixel, red first, `width` pixels) with row `y`; false stops the
// encoding.
using PngRowSource = std::function<bool(int y, std::uint8_t* rgb)>;

// Streams an 8-bit RGB PNG image of width x height pixels to `out`, asking for one row at a
// time, so that a picture of any size needs only a row of memory here. False when a size is
// not positive, the source stopped, libpng failed or the stream turned bad.
[[nodiscard]] bool StreamPng(std::ostream& out, int width, int height, const PngRowSource& rows);

} // namespace ramivex

#pragma once

#include "engine/definition_reader.h"

#include <cstdint>
#include <string_view>

namespace ramivex {

// Which box a range fault is about: the window moves the focus there.
enum class DrawingField { None, X0, Y0, Displacement };

// Start point and step length read from the three boxes' texts.
struct DrawingData {
    std::int32_t x0 = -1;
    std::int32_t y0 = -1;
    std::int32_t displacement = 0;
    DefinitionError error; // kind DrawingData, or no error
    DrawingField failedField = DrawingField::None;
};

// Reads all three texts, then checks that x0 and y0 name a pixel of the drawing area
// (kDrawingWidth by kDrawingHeight) and that the displacement is 2 or more, in that order;
// the first failure only, its message naming the range. An empty text keeps the default
// (-1, -1, 0), so an empty box always fails; a text that is not a plain decimal numeral up to
// 2147483647 (a sign, a blank, more than 255 characters) counts as out of range.
DrawingData CheckDrawingData(
    std::string_view x0Text, std::string_view y0Text, std::string_view displacementText);

} // namespace ramivex

#include "engine/drawing_data.h"

#include "engine/drawing_area.h"

#include <optional>
#include <string>
#include <utility>

namespace ramivex {

namespace {

// The box value for `text`: `fallback` when the box is empty. A text that is no plain decimal
// numeral (a sign, a blank, a radix prefix, too long, too large) gives nullopt: out of range.
std::optional<std::int32_t> ReadBox(std::string_view text, std::int32_t fallback)
{
    if (text.empty())
        return fallback;
    return ConvertInteger(text);
}

} // namespace

DrawingData CheckDrawingData(
    std::string_view x0Text, std::string_view y0Text, std::string_view displacementText)
{
    DrawingData data;
    const auto x0 = ReadBox(x0Text, data.x0);
    const auto y0 = ReadBox(y0Text, data.y0);
    const auto displacement = ReadBox(displacementText, data.displacement);
    // A text that does not convert leaves the default, which is itself out of range.
    data.x0 = x0.value_or(data.x0);
    data.y0 = y0.value_or(data.y0);
    data.displacement = displacement.value_or(data.displacement);

    auto fail = [&data](std::string message, DrawingField field) {
        data.error = { std::move(message), ErrorKind::DrawingData };
        data.failedField = field;
    };
    constexpr std::int32_t xLast = kDrawingWidth - 1;
    constexpr std::int32_t yLast = kDrawingHeight - 1;
    if (!x0 || *x0 < 0 || *x0 > xLast)
        fail("Initial X-coordinate must be between 0 and " + std::to_string(xLast),
            DrawingField::X0);
    else if (!y0 || *y0 < 0 || *y0 > yLast)
        fail("Initial Y-coordinate must be between 0 and " + std::to_string(yLast),
            DrawingField::Y0);
    else if (!displacement || *displacement < 2)
        fail("Displacement must be greater than 1", DrawingField::Displacement);
    return data;
}

} // namespace ramivex

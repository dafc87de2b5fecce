#pragma once

#include <algorithm>
#include <optional>
#include <utility>

namespace ramivex {

// The part of a line inside a box, as fractions along the line from its start: 0 is the
// start, 1 the end.
struct LineSpan {
    double low = 0;
    double high = 1;
};

// The part of the line from (x, y) to (x + dx, y + dy) that lies in the box from (minX, minY)
// to (maxX, maxY), edges included (Liang-Barsky); nothing when no point of it does. Writers
// cut lines with ends far out this way, so that what lies beyond the picture writes nothing.
inline std::optional<LineSpan> ClipLine(
    double x, double y, double dx, double dy, double minX, double minY, double maxX, double maxY)
{
    LineSpan span;
    const auto side = [&span](double delta, double start, double min, double max) {
        if (delta == 0)
            return start >= min && start <= max;
        double a = (min - start) / delta;
        double b = (max - start) / delta;
        if (a > b)
            std::swap(a, b);
        span.low = std::max(span.low, a);
        span.high = std::min(span.high, b);
        return span.low <= span.high;
    };
    if (!side(dx, x, minX, maxX) || !side(dy, y, minY, maxY))
        return std::nullopt;
    return span;
}

} // namespace ramivex

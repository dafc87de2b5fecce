#pragma once

#include <QRect>

namespace ramivex {

// The window's controls are laid out in pixels of a 120 ppi screen ("layout pixels"); Qt
// places widgets in logical pixels of 96 to the inch and scales those to the screen. One
// layout pixel is 0.8 logical pixels, so on a 120 ppi screen (a scale of 1.25) every control
// covers its laid-out device pixels, and on a 96 ppi screen the window is a fifth smaller.
inline constexpr int kLayoutPixelsPerInch = 120;
inline constexpr int kLogicalPixelsPerInch = 96;

// `layoutPixels` in logical pixels, to the nearest one (four fifths of an integer is never
// halfway between two).
constexpr int LayoutToLogical(int layoutPixels)
{
    const int scaled = layoutPixels * kLogicalPixelsPerInch;
    const int half = kLayoutPixelsPerInch / 2;
    return scaled >= 0 ? (scaled + half) / kLayoutPixelsPerInch
                       : -((-scaled + half) / kLayoutPixelsPerInch);
}

// The edges of `layout` mapped one by one, so that controls that touch or line up in the
// layout still do, and a control's logical size may differ from its mapped size by one.
constexpr QRect LayoutToLogical(const QRect& layout)
{
    const int left = LayoutToLogical(layout.x());
    const int top = LayoutToLogical(layout.y());
    return { left, top, LayoutToLogical(layout.x() + layout.width()) - left,
        LayoutToLogical(layout.y() + layout.height()) - top };
}

} // namespace ramivex

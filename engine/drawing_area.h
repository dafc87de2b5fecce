#pragma once

namespace ramivex {

// The drawing area, in pixels: the picture the window shows and the renderer writes. The
// start points the boxes accept are its pixels, and a fit places a drawing inside it.
inline constexpr int kDrawingWidth = 1000;
inline constexpr int kDrawingHeight = 650;

} // namespace ramivex

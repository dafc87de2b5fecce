#pragma once

#include <QImage>
#include <QSize>

namespace ramivex {

// How AreaAverage mixes the pixels that share a target pixel.
enum class AverageLight {
    Linear, // the light they give off: half a white pixel on black is as bright as half white
    Encoded, // their sRGB values as stored: half a white pixel on black looks darker
};

// `source` (RGB32) scaled to `size`: every target pixel is the average of the part of the
// source that it covers, each source pixel weighted by the area it shares with it. A line one
// pixel wide so stays visible at every scale, spread over the one or two target pixels it
// falls on, where picking the nearest pixel would drop every fifth line at four fifths. At
// the source's own size the result is `source` itself. The result is RGB32; an empty size or
// source gives an empty image.
QImage AreaAverage(const QImage& source, QSize size, AverageLight light = AverageLight::Linear);

} // namespace ramivex

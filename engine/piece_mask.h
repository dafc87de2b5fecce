#pragma once

#include "engine/colour.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ramivex {

class SampleBits; // the samples of lines and footprints, engine/explore/sample_bits.h

// How much of each pixel of a small picture some lines cover, 0 (none) to 255 (all), in
// rows `width` bytes apart; its pixel (0, 0) at (left, top) of a larger plane where it is part
// of one.
struct AlphaPlane {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> alpha;
};

// The pieces of a picture in ARGB32 (32-bit pixels 0xAARRGGBB with premultiplied alpha, all
// opaque). Everything of one colour gathers as coverage that saturates: the samples of lines
// and stamps are or'ed, and the coverage of planes is held per pixel as the largest any of
// them gives, so a line drawn again over itself (by a line, a stamp or a plane) looks as the
// line drawn once. Flush blends each touched pixel towards that colour by what is held, as
// one stroke of all of them would. Pieces of another colour flush first, so later colours
// cover earlier ones.
class PieceMask {
public:
    // `pixels` holds width x height pixels, rows `stride` pixels apart, and outlives this.
    PieceMask(std::uint32_t* pixels, int width, int height, int stride);
    ~PieceMask();
    PieceMask(const PieceMask&) = delete;
    PieceMask& operator=(const PieceMask&) = delete;

    // A line in device pixels, in the colour given: it costs what it covers of the picture.
    void Line(double x1, double y1, double x2, double y2, Colour colour);

    // A footprint with its sample (0, 0) at sample (x, y) of the picture.
    void Stamp(const SampleBits& footprint, int x, int y, Colour colour);

    // Holds `plane`'s coverage in the colour given, with its pixel (0, 0) at pixel (x, y) of
    // the picture.
    void Composite(const AlphaPlane& plane, int x, int y, Colour colour);

    // Whether the samples held in `colour` and not yet flushed cover every sample within
    // `radius` of the point (x, y), in device pixels: then lines of that colour within that
    // disc, less half a pixel, change nothing.
    bool Covers(double x, double y, double radius, Colour colour);

    void Flush();

    bool Pending() const { return !touched_.empty() || heldTop_ < heldBottom_; }

private:
    void Use(Colour colour);
    void Touch(int row, int word);
    void Blend(int unit);
    // Keeps `cover` at the pixel (x, y) unless it holds more.
    void HoldPixel(int x, int y, int cover);

    std::uint32_t* pixels_;
    int width_;
    int height_;
    int stride_;
    std::unique_ptr<SampleBits> bits_;
    Colour colour_ = 0;
    // Units of one word across and one pixel down that hold covered samples (kFull: all of
    // their samples).
    std::vector<std::uint8_t> dirty_;
    static constexpr std::uint8_t kFull = 2;
    std::vector<int> touched_;
    // The coverage held per pixel, 0 to 255, and the box of the pixels that hold some.
    std::vector<std::uint8_t> held_;
    int heldLeft_ = 0;
    int heldTop_ = 0;
    int heldRight_ = 0;
    int heldBottom_ = 0;
};

} // namespace ramivex

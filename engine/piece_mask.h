#pragma once

#include "engine/colour.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ramivex {

class SampleBits; // the samples of lines and footprints, engine/explore/sample_bits.h

// The pieces of a picture in ARGB32 (32-bit pixels 0xAARRGGBB with premultiplied alpha,
// opaque, or transparent where a picture has no background). Everything of one colour gathers as
// coverage that saturates: the samples of lines and stamps are or'ed, so a line drawn again over
// itself (by a line or a stamp) looks as the line drawn once. Flush blends each touched pixel
// towards that colour by the share of its samples covered, as one stroke of all of them would.
// Pieces of another colour flush first, so later colours cover earlier ones.
class PieceMask {
public:
    // `pixels` holds width x height pixels, rows `stride` pixels apart, and outlives this.
    PieceMask(std::uint32_t* pixels, int width, int height, int stride);
    ~PieceMask();
    PieceMask(const PieceMask&) = delete;
    PieceMask& operator=(const PieceMask&) = delete;

    // A line in device pixels, in the colour given, `width` pixels wide: it costs what it
    // covers of the picture.
    void Line(double x1, double y1, double x2, double y2, Colour colour, double width = 1);

    // A footprint with its sample (0, 0) at sample (x, y) of the picture.
    void Stamp(const SampleBits& footprint, int x, int y, Colour colour);

    // Whether the pieces of `colour` not yet flushed cover every sample of the box from
    // (left, top) to (right, bottom), in device pixels: lines and stamps of that colour
    // within it would change nothing.
    bool Inks(double left, double top, double right, double bottom, Colour colour);

    void Flush();

    bool Pending() const { return !touched_.empty() || heldTop_ < heldBottom_; }

private:
    void Use(Colour colour);
    void Touch(int row, int word);
    // Whether every sample of the box of `columns` x `rows` samples at sample (x, y), within
    // the picture, is covered in the pending colour: only whole units count, each word of
    // the box in full.
    bool Covered(int x, int y, int columns, int rows);
    void Blend(int unit);
    // Keeps `cover` at the pixel (x, y) unless it holds more.
    void HoldPixel(int x, int y, int cover);

    std::uint32_t* pixels_;
    int width_;
    int height_;
    int stride_;
    std::unique_ptr<SampleBits> bits_;
    Colour colour_ = 0;
    // Units of one word across and one pixel down: kTouched where they hold covered samples
    // (listed in touched_), kFull besides where every sample of theirs is covered.
    static constexpr std::uint8_t kTouched = 1;
    static constexpr std::uint8_t kFull = 2;
    std::vector<std::uint8_t> dirty_;
    std::vector<int> touched_;
    // The coverage held per pixel, 0 to 255, and the box of the pixels that hold some.
    std::vector<std::uint8_t> held_;
    int heldLeft_ = 0;
    int heldTop_ = 0;
    int heldRight_ = 0;
    int heldBottom_ = 0;
};

} // namespace ramivex

/*
 * Collects ink of one colour as bits, 8 by 8 samples to a pixel, and blends it into a 32-bit
 * picture in one go. Lines and stamps set samples and mark the units they touch, a unit being one
 * word (8 pixels) of one pixel row. Flush counts each touched unit's samples into a cover per
 * pixel, then blends the held covers with the current colour. Overlapping ink of one colour thus
 * adds up by area and is not blended twice. As samples and covers carry no colour, a change of
 * colour flushes first, and the last colour needs a final Flush.
 */
#include "engine/piece_mask.h"

#include "engine/explore/sample_bits.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace ramivex {

// Samples lie 64 to a word, the lowest bit leftmost, and a row starts on a word of its own: 72
// columns take 2 words.
SampleBits::SampleBits(int columns, int rows)
    : columns_(columns)
    , rows_(rows)
    , wordsPerRow_((columns + 63) / 64)
    , bits_(static_cast<std::size_t>(rows) * static_cast<std::size_t>(wordsPerRow_))
{
}

// Tests the disc row by row against the sample centres, which lie at half coordinates. What falls
// outside the grid is clipped off and counts as covered, so a disc wholly outside gives true.
bool SampleBits::Covers(double x, double y, double radius) const
{
    // The first row whose centre is within the radius: y = 4 and radius 2 give rows 2 to 5, with
    // centres 2.5 to 5.5.
    const int top = std::max(static_cast<int>(std::ceil(y - radius - 0.5)), 0);
    const int bottom = std::min(static_cast<int>(std::floor(y + radius - 0.5)), rows_ - 1);
    for (int row = top; row <= bottom; ++row) {
        const double off = row + 0.5 - y;
        // The clamp to 0 keeps rounding at the disc's rim from handing a negative number to the
        // square root.
        const double half = std::sqrt(std::max(radius * radius - off * off, 0.0));
        const int first = std::max(static_cast<int>(std::ceil(x - half - 0.5)), 0);
        const int last = std::min(static_cast<int>(std::floor(x + half - 0.5)), columns_ - 1);
        for (int word = first >> 6; word <= last >> 6 && first <= last; ++word) {
            const int from = std::max(first - 64 * word, 0);
            const int to = std::min(last - 64 * word, 63);
            // A shift by 64 is undefined, so a span up to bit 63 takes the full mask. Columns 60
            // to 70 ask for bits 60 to 63 of word 0 and bits 0 to 6 of word 1.
            const std::uint64_t below
                = to == 63 ? ~std::uint64_t { 0 } : (std::uint64_t { 1 } << (to + 1)) - 1;
            const std::uint64_t wanted = below & ~((std::uint64_t { 1 } << from) - 1);
            if ((Word(row, word) & wanted) != wanted)
                return false;
        }
    }
    return true;
}

// Cuts the grid down to the box of its set samples; `left` and `top` receive where that box lay,
// so that stamping the result there sets the same samples. An empty grid gives an empty result at
// 0, 0.
SampleBits SampleBits::Trimmed(int& left, int& top) const
{
    int firstRow = rows_;
    int lastRow = -1;
    int firstColumn = columns_;
    int lastColumn = -1;
    for (int row = 0; row < rows_; ++row)
        for (int word = 0; word < wordsPerRow_; ++word)
            if (const std::uint64_t bits = Word(row, word); bits != 0) {
                firstRow = std::min(firstRow, row);
                lastRow = row;
                firstColumn = std::min(firstColumn, 64 * word + std::countr_zero(bits));
                // With bits 2 and 5 set in word 1, the columns run from 64 + 2 = 66 to 64 + 63 -
                // 58 = 69.
                lastColumn = std::max(lastColumn, 64 * word + 63 - std::countl_zero(bits));
            }
    if (lastRow < 0) {
        left = 0;
        top = 0;
        return {};
    }
    left = firstColumn;
    top = firstRow;
    SampleBits trimmed(lastColumn - firstColumn + 1, lastRow - firstRow + 1);
    trimmed.Or(*this, -firstColumn, -firstRow, [](int, int) {});
    return trimmed;
}

// The pixels are borrowed and must outlive the mask; `stride` counts pixels, not bytes. `dirty_`
// is sized through `bits_`, so `bits_` has to be declared before it.
PieceMask::PieceMask(std::uint32_t* pixels, int width, int height, int stride)
    : pixels_(pixels)
    , width_(width)
    , height_(height)
    , stride_(stride)
    , bits_(
          std::make_unique<SampleBits>(width * SampleBits::kSamples, height * SampleBits::kSamples))
    , dirty_(static_cast<std::size_t>(height) * static_cast<std::size_t>(bits_->WordsPerRow()))
    , held_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
{
}

// Does not flush: ink still pending here never reaches the picture.
PieceMask::~PieceMask() = default;

// Takes pixel coordinates, clips the line to the picture with its margin, then sets its samples. A
// line that misses the picture returns before Use and so leaves the colour and the pending ink
// alone.
void PieceMask::Line(double x1, double y1, double x2, double y2, Colour colour, double width)
{
    // Only the part within a pixel (and half the width beyond one) of the picture, so that a
    // long line costs what it covers and every sample position fits an int.
    double from = 0;
    double to = 1;
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    const double margin = std::max(width / 2 + 0.5, 1.0);
    const double edges[4][2] = { { -dx, x1 + margin }, { dx, width_ + margin - x1 },
        { -dy, y1 + margin }, { dy, height_ + margin - y1 } };
    // The point at fraction t of the line is inside an edge while towards * t <= room. From x1 =
    // -5 with dx = 10 and a margin of 1, the left edge gives -4 / -10 = 0.4, which is x = -1. A
    // line parallel to an edge is either wholly inside it or wholly out.
    for (const auto& [towards, room] : edges) {
        if (towards == 0) {
            if (room < 0)
                return;
            continue;
        }
        const double at = room / towards;
        if (towards < 0)
            from = std::max(from, at);
        else
            to = std::min(to, at);
    }
    if (from > to)
        return;
    // Has to come before the test for covering ink below: only then are the samples in `bits_` of
    // this colour.
    Use(colour);
    // The far end is worked out first, as it needs the unclipped start. An unclipped line keeps
    // its exact ends.
    if (from > 0 || to < 1) {
        x2 = x1 + dx * to;
        y2 = y1 + dy * to;
        x1 += dx * from;
        y1 += dy * from;
    }
    constexpr double kScale = SampleBits::kSamples;
    x1 *= kScale;
    y1 *= kScale;
    x2 *= kScale;
    y2 *= kScale;
    // Half the width, in samples.
    const double radius = width * (kScale / 2);
    // A line sets samples within its radius: where ink of its colour covers its box and
    // that radius around already, it would set nothing.
    if (std::isfinite(x1 + y1 + x2 + y2) && radius >= 0 && radius < 1e6) {
        // One sample more than the radius leaves room for rounding. The bounds checked above keep
        // these values within an int.
        const int reach = static_cast<int>(std::ceil(radius)) + 1;
        const int left = static_cast<int>(std::floor(std::min(x1, x2))) - reach;
        const int top = static_cast<int>(std::floor(std::min(y1, y2))) - reach;
        const int right = static_cast<int>(std::ceil(std::max(x1, x2))) + reach;
        const int bottom = static_cast<int>(std::ceil(std::max(y1, y2))) + reach;
        if (Covered(left, top, right - left + 1, bottom - top + 1))
            return;
    }
    bits_->Line(x1, y1, x2, y2, radius, [this](int row, int word) { Touch(row, word); });
}

// Whether pending ink of `colour` is known to cover the whole rectangle, given in pixels. False
// only means not known; another colour gives false at once, without the flush that Use would
// bring.
bool PieceMask::Inks(double left, double top, double right, double bottom, Colour colour)
{
    constexpr double kScale = SampleBits::kSamples;
    if (colour != colour_ || !std::isfinite(left + top + right + bottom) || right - left > 1e6
        || bottom - top > 1e6)
        return false;
    // Rounds outwards, and clamps before the cast so that far coordinates fit an int. A span from
    // 1.2 to 2 pixels asks for samples 9 to 16.
    const auto x = static_cast<int>(std::clamp(std::floor(left * kScale), -1.0, 1e9));
    const auto y = static_cast<int>(std::clamp(std::floor(top * kScale), -1.0, 1e9));
    const auto x2 = static_cast<int>(std::clamp(std::ceil(right * kScale), -1.0, 1e9));
    const auto y2 = static_cast<int>(std::clamp(std::ceil(bottom * kScale), -1.0, 1e9));
    return Covered(x, y, x2 - x + 1, y2 - y + 1);
}

void PieceMask::Stamp(const SampleBits& footprint, int x, int y, Colour colour)
{
    // Where ink of this colour covers every sample of the footprint's box already, as deep
    // inside a dense drawing, the stamp would set nothing.
    if (colour == colour_ && Covered(x, y, footprint.Columns(), footprint.Rows()))
        return;
    Use(colour);
    bits_->Or(footprint, x, y, [this](int row, int word) { Touch(row, word); });
}

// Keeps the greatest cover a pixel was given, not the sum: 100 and then 180 hold 180. The position
// must lie in the picture, as the index is not checked. The held box, open at its right and
// bottom, tells Flush where to look.
void PieceMask::HoldPixel(int x, int y, int cover)
{
    std::uint8_t& held = held_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_)
        + static_cast<std::size_t>(x)];
    held = static_cast<std::uint8_t>(std::max<int>(held, cover));
    if (heldTop_ >= heldBottom_) {
        heldLeft_ = x;
        heldTop_ = y;
        heldRight_ = x + 1;
        heldBottom_ = y + 1;
        return;
    }
    heldLeft_ = std::min(heldLeft_, x);
    heldTop_ = std::min(heldTop_, y);
    heldRight_ = std::max(heldRight_, x + 1);
    heldBottom_ = std::max(heldBottom_, y + 1);
}

void PieceMask::Use(Colour colour)
{
    // Flush blends with `colour_`, so it must run before the new colour is stored.
    if (colour != colour_ && Pending())
        Flush();
    colour_ = colour;
}

// Lists a unit once, however often it is touched: with 5 words per row, sample row 19 and word 2
// give unit 19 / 8 * 5 + 2 = 12.
void PieceMask::Touch(int row, int word)
{
    const int unit = row / SampleBits::kSamples * bits_->WordsPerRow() + word;
    std::uint8_t& dirty = dirty_[static_cast<std::size_t>(unit)];
    if ((dirty & kTouched) == 0) {
        dirty |= kTouched;
        touched_.push_back(unit);
    }
}

// Tests whole units, not just the box, so it may say false for a covered box but not true for an
// uncovered one. A box outside the picture has nothing to set and counts as covered.
bool PieceMask::Covered(int x, int y, int columns, int rows)
{
    constexpr int kSamples = SampleBits::kSamples;
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    const int right = std::min(x + columns, bits_->Columns());
    const int bottom = std::min(y + rows, bits_->Rows());
    if (left >= right || top >= bottom)
        return true;
    const int words = bits_->WordsPerRow();
    for (int pixelRow = top / kSamples; pixelRow <= (bottom - 1) / kSamples; ++pixelRow)
        for (int word = left >> 6; word <= (right - 1) >> 6; ++word) {
            std::uint8_t& dirty
                = dirty_[static_cast<std::size_t>(pixelRow) * static_cast<std::size_t>(words)
                    + static_cast<std::size_t>(word)];
            // A full unit stays full until it is blended, as ink only adds samples, so its 8 words
            // need no second look.
            if ((dirty & kFull) != 0)
                continue;
            if ((dirty & kTouched) == 0)
                return false;
            for (int row = 0; row < kSamples; ++row)
                if (bits_->Word(pixelRow * kSamples + row, word) != ~std::uint64_t { 0 })
                    return false;
            // Set only while the unit is touched: Blend clears both.
            dirty |= kFull;
        }
    return true;
}

void PieceMask::Flush()
{
    // Comes first, because Blend hands its covers to HoldPixel, which may open or widen the held
    // box used below.
    for (const int unit : touched_)
        Blend(unit);
    touched_.clear();
    if (heldTop_ >= heldBottom_)
        return;
    const int ink[3] = { RedOf(colour_), GreenOf(colour_), BlueOf(colour_) };
    for (int row = heldTop_; row < heldBottom_; ++row) {
        std::uint8_t* cover
            = &held_[static_cast<std::size_t>(row) * static_cast<std::size_t>(width_)];
        std::uint32_t* line = pixels_ + static_cast<std::ptrdiff_t>(row) * stride_;
        for (int column = heldLeft_; column < heldRight_; ++column) {
            const int covered = cover[column];
            if (covered == 0)
                continue;
            // Cleared as it is used, so that the next Flush does not blend this ink again.
            cover[column] = 0;
            const std::uint32_t old = line[column];
            std::uint32_t blended = 0xFF000000u;
            // Over a pixel not yet opaque (a picture without a background) the ink covers
            // its alpha as it covers its colours, which are premultiplied.
            if (const int alpha = static_cast<int>(old >> 24); alpha != 0xFF)
                blended = static_cast<std::uint32_t>(
                              std::min(255, covered + MultiplyBytes(alpha, 255 - covered)))
                    << 24;
            for (int channel = 0; channel < 3; ++channel) {
                const int shift = 16 - 8 * channel;
                const int was = static_cast<int>((old >> shift) & 0xFF);
                // The limit of 255 keeps a channel from spilling into its neighbour.
                const int now = std::min(
                    255, MultiplyBytes(ink[channel], covered) + MultiplyBytes(was, 255 - covered));
                blended |= static_cast<std::uint32_t>(now) << shift;
            }
            line[column] = blended;
        }
    }
    // An empty box; HoldPixel sets all four sides anew at its next call.
    heldTop_ = heldBottom_ = 0;
}

namespace {

// The number of bits set in each byte of `bits`, in that byte.
std::uint64_t ByteCounts(std::uint64_t bits)
{
    // Adds up pairs of bits, then fours, then bytes: 0xFF becomes 0xAA, 0x44 and at last 8.
    bits -= (bits >> 1) & 0x5555555555555555u;
    bits = (bits & 0x3333333333333333u) + ((bits >> 2) & 0x3333333333333333u);
    return (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
}

} // namespace

// Holds the coverage of a unit's pixels by their covered samples and clears them.
void PieceMask::Blend(int unit)
{
    constexpr int kSamples = SampleBits::kSamples;
    constexpr int kAll = kSamples * kSamples;
    static_assert(kSamples == 8, "a pixel's samples in a row are one byte of a word");
    // Drops both marks together with the samples, which Take clears below; a full mark left behind
    // would make Covered claim ink that is gone.
    dirty_[static_cast<std::size_t>(unit)] = 0;
    const int y = unit / bits_->WordsPerRow();
    const int word = unit % bits_->WordsPerRow();
    // The samples covered in each byte of the word, that is in each pixel, summed over its
    // rows: at most 64, so every sum stays in its byte.
    std::uint64_t counts = 0;
    for (int row = 0; row < kSamples; ++row)
        counts += ByteCounts(bits_->Take(y * kSamples + row, word));
    if (counts == 0)
        return;
    for (int pixel = 0; pixel < 64 / kSamples; ++pixel) {
        const int x = word * (64 / kSamples) + pixel;
        // The last word of a row may reach past the picture's right edge.
        if (x >= width_)
            break;
        const auto covered = static_cast<int>((counts >> (pixel * kSamples)) & 0xFF);
        // Scales 0 to 64 samples to 0 to 255, rounded: 1 gives 4, 32 gives 128, 64 gives 255.
        if (covered != 0)
            HoldPixel(x, y, (covered * 255 + kAll / 2) / kAll);
    }
}

} // namespace ramivex

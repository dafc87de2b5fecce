#include "engine/piece_mask.h"

#include "engine/explore/sample_bits.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace ramivex {

SampleBits::SampleBits(int columns, int rows)
    : columns_(columns)
    , rows_(rows)
    , wordsPerRow_((columns + 63) / 64)
    , bits_(static_cast<std::size_t>(rows) * static_cast<std::size_t>(wordsPerRow_))
{
}

bool SampleBits::Covers(double x, double y, double radius) const
{
    const int top = std::max(static_cast<int>(std::ceil(y - radius - 0.5)), 0);
    const int bottom = std::min(static_cast<int>(std::floor(y + radius - 0.5)), rows_ - 1);
    for (int row = top; row <= bottom; ++row) {
        const double off = row + 0.5 - y;
        const double half = std::sqrt(std::max(radius * radius - off * off, 0.0));
        const int first = std::max(static_cast<int>(std::ceil(x - half - 0.5)), 0);
        const int last = std::min(static_cast<int>(std::floor(x + half - 0.5)), columns_ - 1);
        for (int word = first >> 6; word <= last >> 6 && first <= last; ++word) {
            const int from = std::max(first - 64 * word, 0);
            const int to = std::min(last - 64 * word, 63);
            const std::uint64_t below
                = to == 63 ? ~std::uint64_t { 0 } : (std::uint64_t { 1 } << (to + 1)) - 1;
            const std::uint64_t wanted = below & ~((std::uint64_t { 1 } << from) - 1);
            if ((Word(row, word) & wanted) != wanted)
                return false;
        }
    }
    return true;
}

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

PieceMask::~PieceMask() = default;

void PieceMask::Line(double x1, double y1, double x2, double y2, Colour colour)
{
    // Only the part within a pixel of the picture, so that a long line costs what it covers
    // and every sample position fits an int.
    double from = 0;
    double to = 1;
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    const double edges[4][2]
        = { { -dx, x1 + 1 }, { dx, width_ + 1 - x1 }, { -dy, y1 + 1 }, { dy, height_ + 1 - y1 } };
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
    Use(colour);
    if (from > 0 || to < 1) {
        x2 = x1 + dx * to;
        y2 = y1 + dy * to;
        x1 += dx * from;
        y1 += dy * from;
    }
    constexpr double kScale = SampleBits::kSamples;
    bits_->Line(x1 * kScale, y1 * kScale, x2 * kScale, y2 * kScale,
        [this](int row, int word) { Touch(row, word); });
}

bool PieceMask::Covers(double x, double y, double radius, Colour colour)
{
    if (colour != colour_)
        return false;
    constexpr int kSamples = SampleBits::kSamples;
    const double centreX = x * kSamples;
    const double centreY = y * kSamples;
    const double reach = radius * kSamples;
    const int top = std::max(static_cast<int>(std::ceil(centreY - reach - 0.5)), 0);
    const int bottom
        = std::min(static_cast<int>(std::floor(centreY + reach - 0.5)), bits_->Rows() - 1);
    // The columns of sample row `row` within the disc; first > last where none is.
    const auto span = [&](int row, int& first, int& last) {
        const double off = row + 0.5 - centreY;
        const double half = std::sqrt(std::max(reach * reach - off * off, 0.0));
        first = std::max(static_cast<int>(std::ceil(centreX - half - 0.5)), 0);
        last = std::min(static_cast<int>(std::floor(centreX + half - 0.5)), bits_->Columns() - 1);
    };
    // Unit by unit (a word across, a pixel down): one that was found full stays so until it
    // is flushed, and is not looked at again.
    for (int pixelRow = top / kSamples; pixelRow <= bottom / kSamples && top <= bottom;
         ++pixelRow) {
        const int upper = std::max(top, pixelRow * kSamples);
        const int lower = std::min(bottom, pixelRow * kSamples + kSamples - 1);
        // The widest of its rows is the one nearest the centre.
        const int widest = std::clamp(static_cast<int>(std::floor(centreY)), upper, lower);
        int leftmost = 0;
        int rightmost = -1;
        span(widest, leftmost, rightmost);
        for (int word = leftmost >> 6; leftmost <= rightmost && word <= rightmost >> 6; ++word) {
            const int unit = pixelRow * bits_->WordsPerRow() + word;
            std::uint8_t& dirty = dirty_[static_cast<std::size_t>(unit)];
            if (dirty == kFull)
                continue;
            std::uint64_t all = ~std::uint64_t { 0 };
            for (int row = pixelRow * kSamples; row < pixelRow * kSamples + kSamples; ++row) {
                const std::uint64_t held = bits_->Word(row, word);
                all &= held;
                if (row < upper || row > lower)
                    continue;
                int first = 0;
                int last = -1;
                span(row, first, last);
                const int from = std::max(first - 64 * word, 0);
                const int to = std::min(last - 64 * word, 63);
                if (from > to)
                    continue;
                const std::uint64_t below
                    = to == 63 ? ~std::uint64_t { 0 } : (std::uint64_t { 1 } << (to + 1)) - 1;
                const std::uint64_t wanted = below & ~((std::uint64_t { 1 } << from) - 1);
                if ((held & wanted) != wanted)
                    return false;
            }
            if (all == ~std::uint64_t { 0 })
                dirty = kFull;
        }
    }
    return true;
}

void PieceMask::Stamp(const SampleBits& footprint, int x, int y, Colour colour)
{
    Use(colour);
    bits_->Or(footprint, x, y, [this](int row, int word) { Touch(row, word); });
}

void PieceMask::Composite(const AlphaPlane& plane, int x, int y, Colour colour)
{
    const std::uint8_t* coverage = plane.alpha.data();
    const std::ptrdiff_t stride = plane.width;
    const int width = plane.width;
    const int height = plane.height;
    Use(colour);
    const int top = std::max(y, 0);
    const int bottom = std::min(y + height, height_);
    const int left = std::max(x, 0);
    const int right = std::min(x + width, width_);
    if (top >= bottom || left >= right)
        return;
    bool any = false;
    for (int row = top; row < bottom; ++row) {
        const std::uint8_t* from = coverage + static_cast<std::ptrdiff_t>(row - y) * stride;
        std::uint8_t* to = &held_[static_cast<std::size_t>(row) * static_cast<std::size_t>(width_)];
        for (int column = left; column < right; ++column) {
            const std::uint8_t cover = from[column - x];
            any |= cover != 0;
            to[column] = std::max(to[column], cover);
        }
    }
    if (!any)
        return;
    if (heldTop_ >= heldBottom_) {
        heldLeft_ = left;
        heldTop_ = top;
        heldRight_ = right;
        heldBottom_ = bottom;
        return;
    }
    heldLeft_ = std::min(heldLeft_, left);
    heldTop_ = std::min(heldTop_, top);
    heldRight_ = std::max(heldRight_, right);
    heldBottom_ = std::max(heldBottom_, bottom);
}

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
    if (colour != colour_ && Pending())
        Flush();
    colour_ = colour;
}

void PieceMask::Touch(int row, int word)
{
    const int unit = row / SampleBits::kSamples * bits_->WordsPerRow() + word;
    std::uint8_t& dirty = dirty_[static_cast<std::size_t>(unit)];
    if (dirty == 0) {
        dirty = 1;
        touched_.push_back(unit);
    }
}

void PieceMask::Flush()
{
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
            cover[column] = 0;
            const std::uint32_t old = line[column];
            std::uint32_t blended = 0xFF000000u;
            for (int channel = 0; channel < 3; ++channel) {
                const int shift = 16 - 8 * channel;
                const int was = static_cast<int>((old >> shift) & 0xFF);
                const int now = std::min(
                    255, MultiplyBytes(ink[channel], covered) + MultiplyBytes(was, 255 - covered));
                blended |= static_cast<std::uint32_t>(now) << shift;
            }
            line[column] = blended;
        }
    }
    heldTop_ = heldBottom_ = 0;
}

namespace {

// The number of bits set in each byte of `bits`, in that byte.
std::uint64_t ByteCounts(std::uint64_t bits)
{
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
        if (x >= width_)
            break;
        const auto covered = static_cast<int>((counts >> (pixel * kSamples)) & 0xFF);
        if (covered != 0)
            HoldPixel(x, y, (covered * 255 + kAll / 2) / kAll);
    }
}

} // namespace ramivex

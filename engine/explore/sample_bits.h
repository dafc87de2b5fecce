#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace ramivex {

// Where lines one pixel wide cover a picture, sampled at kSamples x kSamples points per
// pixel: the lines of an anti-aliased view, short ones far cheaper than strokes, and lines
// of one colour that overlap cover a sample once. A sample is covered when its centre lies
// within half a pixel of a line, as a stroke one pixel wide with round ends covers it. Positions
// are in samples (device pixels times kSamples); bits outside the plane are dropped.
class SampleBits {
public:
    static constexpr int kSamples = 8;

    SampleBits() = default;
    SampleBits(int columns, int rows);

    int Columns() const { return columns_; }

    int Rows() const { return rows_; }

    int WordsPerRow() const { return wordsPerRow_; }

    std::uint64_t Word(int row, int word) const
    {
        return bits_[static_cast<std::size_t>(row) * static_cast<std::size_t>(wordsPerRow_)
            + static_cast<std::size_t>(word)];
    }

    // Covers every sample whose centre lies within half a pixel (kSamples / 2) of the line
    // from (x1, y1) to (x2, y2), in samples, row by row: a line costs a row of words per row
    // of samples it reaches. `touched` (when given) hears every word set.
    template <class Touched>
    void Line(double x1, double y1, double x2, double y2, Touched&& touched)
    {
        Line(x1, y1, x2, y2, kSamples / 2.0, touched);
    }

    // The same within `radius` samples of the line: half the width of a wider line.
    template <class Touched>
    void Line(double x1, double y1, double x2, double y2, double radius, Touched&& touched);

    // Ors `bits` into this plane with its sample (0, 0) at (x, y) of this one. `touched`
    // hears every word of the box `bits` covers, once for each kSamples rows of this plane.
    template <class Touched> void Or(const SampleBits& bits, int x, int y, Touched&& touched);

    // Whether every sample of the plane whose centre lies within `radius` of (x, y) is set:
    // then no line within that disc, less half a pixel, sets a sample more.
    bool Covers(double x, double y, double radius) const;

    // The smallest plane that holds every bit set here; `left` and `top` get the sample of
    // this plane at its (0, 0).
    SampleBits Trimmed(int& left, int& top) const;

    // Sets the samples `bits` of the word.
    void OrWord(int row, int word, std::uint64_t bits)
    {
        bits_[static_cast<std::size_t>(row) * static_cast<std::size_t>(wordsPerRow_)
            + static_cast<std::size_t>(word)]
            |= bits;
    }

    // Clears the word and returns what it held.
    std::uint64_t Take(int row, int word)
    {
        std::uint64_t& held
            = bits_[static_cast<std::size_t>(row) * static_cast<std::size_t>(wordsPerRow_)
                + static_cast<std::size_t>(word)];
        const std::uint64_t value = held;
        held = 0;
        return value;
    }

private:
    // Sets the samples `first` to `last` of `row`, all within the plane.
    template <class Touched> void Run(int row, int first, int last, Touched& touched);

    int columns_ = 0;
    int rows_ = 0;
    int wordsPerRow_ = 0;
    std::vector<std::uint64_t> bits_;
};

// a * b / 255 for bytes, rounded as the compositing of cairo's images rounds it.
inline int MultiplyBytes(int a, int b)
{
    const int t = a * b + 0x80;
    return ((t >> 8) + t) >> 8;
}

template <class Touched> void SampleBits::Run(int row, int first, int last, Touched& touched)
{
    std::uint64_t* words
        = &bits_[static_cast<std::size_t>(row) * static_cast<std::size_t>(wordsPerRow_)];
    for (int word = first >> 6; word <= last >> 6; ++word) {
        const int from = std::max(first - 64 * word, 0);
        const int to = std::min(last - 64 * word, 63);
        const std::uint64_t below
            = to == 63 ? ~std::uint64_t { 0 } : (std::uint64_t { 1 } << (to + 1)) - 1;
        words[word] |= below & ~((std::uint64_t { 1 } << from) - 1);
        touched(row, word);
    }
}

namespace detail {

// The smallest int not below `value`, and the largest not above it, for a value from -1 to an
// int's range: by truncation, which is cheaper than std::ceil and std::floor of a double.
inline int Ceiling(double value)
{
    const int truncated = static_cast<int>(value);
    return truncated + (static_cast<double>(truncated) < value ? 1 : 0);
}

inline int Floor(double value)
{
    const int truncated = static_cast<int>(value);
    return truncated - (static_cast<double>(truncated) > value ? 1 : 0);
}

} // namespace detail

template <class Touched>
void SampleBits::Line(double x1, double y1, double x2, double y2, double kRadius, Touched&& touched)
{
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    const double length2 = dx * dx + dy * dy;
    const double length = std::sqrt(length2);
    // The rows whose centres lie within the radius of the line's rows, within the plane.
    const double lowest
        = std::clamp(std::min(y1, y2) - kRadius - 0.5, -1.0, static_cast<double>(rows_));
    const double highest
        = std::clamp(std::max(y1, y2) + kRadius - 0.5, -1.0, static_cast<double>(rows_));
    const int top = std::max(static_cast<int>(std::ceil(lowest)), 0);
    const int bottom = std::min(static_cast<int>(std::floor(highest)), rows_ - 1);
    for (int row = top; row <= bottom; ++row) {
        const double centre = row + 0.5;
        // The stretch of the row's centre line within the radius: the discs around the ends
        // and the band along the line between them, whose union is one stretch.
        double low = HUGE_VAL;
        double high = -HUGE_VAL;
        for (const auto& [x, y] : { std::pair { x1, y1 }, std::pair { x2, y2 } }) {
            const double off = centre - y;
            if (off * off <= kRadius * kRadius) {
                const double half = std::sqrt(kRadius * kRadius - off * off);
                low = std::min(low, x - half);
                high = std::max(high, x + half);
            }
        }
        if (length2 > 0) {
            // With u = x - x1 on the row: |u dy - (centre - y1) dx| <= radius length across
            // the line, and 0 <= u dx + (centre - y1) dy <= length2 along it.
            double from = -HUGE_VAL;
            double to = HUGE_VAL;
            const auto within = [&from, &to](double a, double least, double most) {
                if (a == 0) {
                    if (least > 0 || most < 0)
                        to = -HUGE_VAL;
                    return;
                }
                from = std::max(from, std::min(least / a, most / a));
                to = std::min(to, std::max(least / a, most / a));
            };
            const double across = (centre - y1) * dx;
            within(dy, across - kRadius * length, across + kRadius * length);
            const double along = (centre - y1) * dy;
            within(dx, -along, length2 - along);
            if (from <= to) {
                low = std::min(low, x1 + from);
                high = std::max(high, x1 + to);
            }
        }
        if (low > high)
            continue;
        const double left = std::clamp(low - 0.5, -1.0, static_cast<double>(columns_));
        const double right = std::clamp(high - 0.5, -1.0, static_cast<double>(columns_));
        const int first = std::max(detail::Ceiling(left), 0);
        const int last = std::min(detail::Floor(right), columns_ - 1);
        if (first <= last)
            Run(row, first, last, touched);
    }
}

template <class Touched>
void SampleBits::Or(const SampleBits& bits, int x, int y, Touched&& touched)
{
    const int top = std::max(y, 0);
    const int bottom = std::min(y + bits.rows_, rows_);
    if (top >= bottom)
        return;
    const int first = x >> 6; // rounds down for negative columns
    const int shift = x & 63;
    const auto wide = static_cast<std::size_t>(wordsPerRow_);
    const auto narrow = static_cast<std::size_t>(bits.wordsPerRow_);
    for (int row = top; row < bottom; ++row) {
        const std::uint64_t* from = &bits.bits_[static_cast<std::size_t>(row - y) * narrow];
        std::uint64_t* to = &bits_[static_cast<std::size_t>(row) * wide];
        for (int word = 0; word < bits.wordsPerRow_; ++word) {
            const std::uint64_t value = from[word];
            if (value == 0)
                continue;
            const int at = first + word;
            if (at >= 0 && at < wordsPerRow_)
                to[at] |= value << shift;
            if (shift != 0 && at + 1 >= 0 && at + 1 < wordsPerRow_)
                to[at + 1] |= value >> (64 - shift);
        }
    }
    // Every word the footprint's box reaches, once per pixel row.
    const int left = std::max(first, 0);
    const int right = std::min(first + bits.wordsPerRow_ + (shift != 0 ? 1 : 0), wordsPerRow_);
    for (int pixelRow = top / kSamples; pixelRow <= (bottom - 1) / kSamples; ++pixelRow)
        for (int word = left; word < right; ++word)
            touched(pixelRow * kSamples, word);
}

} // namespace ramivex

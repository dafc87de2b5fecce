/*
 * Resizes an image by averaging: each target pixel becomes the mean of the source area it covers,
 * weighted by overlap. Spans works out those overlaps once per axis, and AreaAverage applies them
 * in two passes, first across every source row into a float buffer, then down that buffer into the
 * result. Channel values are turned into floats before the first pass and back into bytes only
 * after the second, so rounding to bytes happens once. The two lookup tables serve the linear
 * light mode and are built on first use.
 */
#include "ui/area_average.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace ramivex {

namespace {

// The source pixels one target pixel covers along one axis, with the length each shares
// with it; the lengths add up to 1.
struct Span {
    int first = 0;
    std::vector<float> weights;
};

// Target pixel t of `to` covers [t, t + 1) * from / to of the source; in units of 1 / to
// that is [t * from, (t + 1) * from), and source pixel s is [s * to, (s + 1) * to).
std::vector<Span> Spans(int from, int to)
{
    // Scaling 3 pixels to 2 gives target 0 the range [0, 3) over source pixels [0, 2) and [2, 4),
    // so weights 2/3 and 1/3; target 1 starts at source pixel 1 with 1/3 and 2/3. When enlarging,
    // a span may hold a single weight of 1.
    std::vector<Span> spans(static_cast<std::size_t>(to));
    // Widened to 64 bits because the products of the two lengths can exceed an int.
    const std::int64_t source = from;
    const std::int64_t target = to;
    for (std::int64_t t = 0; t < target; ++t) {
        const std::int64_t begin = t * source;
        const std::int64_t end = begin + source;
        Span& span = spans[static_cast<std::size_t>(t)];
        span.first = static_cast<int>(begin / target);
        // The end is at most from * to, so s stays below `from` and a span never reaches past the
        // source.
        for (std::int64_t s = span.first; s * target < end; ++s) {
            const std::int64_t shared
                = std::min(end, (s + 1) * target) - std::max(begin, s * target);
            span.weights.push_back(static_cast<float>(shared) / static_cast<float>(source));
        }
    }
    return spans;
}

// Near black the curve is steepest, and one step there is 12.92 * 255 / 4096, about 0.8 of a
// channel value. Being under 1, it lets every channel value be reached; a much coarser table would
// skip dark ones.
constexpr int kEncodeSteps = 4096;

float DecodeSrgb(float value)
{
    return value <= 0.04045f ? value / 12.92f : std::pow((value + 0.055f) / 1.055f, 2.4f);
}

float EncodeSrgb(float value)
{
    return value <= 0.0031308f ? value * 12.92f : 1.055f * std::pow(value, 1.0f / 2.4f) - 0.055f;
}

// The channel values 0 to 255 as the light they stand for, 0 to 1.
const std::array<float, 256>& LinearOfChannel()
{
    static const std::array<float, 256> table = [] {
        std::array<float, 256> values {};
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = DecodeSrgb(static_cast<float>(i) / 255.0f);
        return values;
    }();
    return table;
}

// Light 0 to 1 in kEncodeSteps steps back to channel values.
const std::array<std::uint8_t, kEncodeSteps + 1>& ChannelOfLinear()
{
    static const std::array<std::uint8_t, kEncodeSteps + 1> table = [] {
        std::array<std::uint8_t, kEncodeSteps + 1> values {};
        for (std::size_t i = 0; i < values.size(); ++i) {
            const float encoded = EncodeSrgb(static_cast<float>(i) / kEncodeSteps);
            // Clamped because float rounding may carry the encoded value slightly past 1.
            values[i]
                = static_cast<std::uint8_t>(std::lround(std::clamp(encoded, 0.0f, 1.0f) * 255));
        }
        return values;
    }();
    return table;
}

int ToChannel(float value, AverageLight light)
{
    // The weights are rounded floats, so a sum can stray just above 1; unclamped, it could index
    // past the table's last entry, kEncodeSteps.
    const float clamped = std::clamp(value, 0.0f, 1.0f);
    if (light == AverageLight::Encoded)
        return static_cast<int>(std::lround(clamped * 255));
    return ChannelOfLinear()[static_cast<std::size_t>(std::lround(clamped * kEncodeSteps))];
}

} // namespace

// Averaging black and white equally gives 188 in linear light but 128 on encoded values. A null
// source or an empty size yields a null image.
QImage AreaAverage(const QImage& source, QSize size, AverageLight light)
{
    if (source.isNull() || size.isEmpty())
        return QImage();
    // Fixes the layout at one QRgb per pixel, which the row casts below rely on; alpha is not
    // kept.
    const QImage input = source.convertToFormat(QImage::Format_RGB32);
    if (size == input.size())
        return input;
    const int width = size.width();
    const int height = size.height();
    const std::vector<Span> columns = Spans(input.width(), width);
    const std::vector<Span> rows = Spans(input.height(), height);

    // Rows of the source averaged across, three channels a pixel, as light or as stored.
    const std::array<float, 256>& linear = LinearOfChannel();
    const auto channel = [&](int value) {
        return light == AverageLight::Linear ? linear[static_cast<std::size_t>(value)]
                                             : static_cast<float>(value) / 255.0f;
    };
    const std::size_t stride = static_cast<std::size_t>(width) * 3;
    // Has the target's width but still the source's height, since the rows are only merged in the
    // second pass.
    std::vector<float> across(stride * static_cast<std::size_t>(input.height()));
    for (int y = 0; y < input.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(input.constScanLine(y));
        float* out = &across[stride * static_cast<std::size_t>(y)];
        for (const Span& span : columns) {
            float red = 0, green = 0, blue = 0;
            for (std::size_t i = 0; i < span.weights.size(); ++i) {
                const QRgb pixel = line[static_cast<std::size_t>(span.first) + i];
                red += span.weights[i] * channel(qRed(pixel));
                green += span.weights[i] * channel(qGreen(pixel));
                blue += span.weights[i] * channel(qBlue(pixel));
            }
            *out++ = red;
            *out++ = green;
            *out++ = blue;
        }
    }

    QImage result(size, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const Span& span = rows[static_cast<std::size_t>(y)];
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        // Here x counts floats, not pixels, hence the step of 3 and the division when the pixel is
        // stored.
        for (std::size_t x = 0; x < stride; x += 3) {
            float sum[3] = { 0, 0, 0 };
            for (std::size_t i = 0; i < span.weights.size(); ++i) {
                const float* in = &across[stride * (static_cast<std::size_t>(span.first) + i) + x];
                for (int c = 0; c < 3; ++c)
                    sum[c] += span.weights[i] * in[c];
            }
            line[x / 3] = qRgb(
                ToChannel(sum[0], light), ToChannel(sum[1], light), ToChannel(sum[2], light));
        }
    }
    return result;
}

} // namespace ramivex

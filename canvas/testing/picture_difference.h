#pragma once

// How far two pictures of the same view are apart, the measure the level of detail is held
// to against the full walk.
//
// A pixel is inked when one of its channels differs from the background by more than 64 of
// 255 (a quarter of a full line's colour), and touched when by more than 16. Two pictures
// differ at a pixel inked in one and not in the other; a pixel is out of place when it is
// inked in one and no pixel within one pixel of it (the 3 x 3 block around it) is touched in
// the other. Touched, not inked: a line that covers a pixel by a quarter inks it or not by
// the rounding of its edge (a stroke of many short segments and one of a few long ones
// differ there by a level or two), and where the line leaves the picture over a corner that
// pixel's block holds no other ink. The goal: at most 0.5 % of the pixels differ and none
// is out of place.

#include "canvas/view_picture.h"
#include "engine/testing/path_reference.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace ramivex::testing {

struct PictureDifference {
    std::uint64_t differing = 0;
    std::uint64_t outOfPlace = 0;
    double differingShare = 0; // differing / all pixels
};

inline constexpr int kInkLevel = 64;
inline constexpr int kTouchLevel = 16;

// Whether a channel of `pixel` differs from the background by more than `level`.
inline bool Differs(std::uint32_t pixel, Colour background, int level)
{
    const int channels[3][2] = { { static_cast<int>((pixel >> 16) & 0xFF), RedOf(background) },
        { static_cast<int>((pixel >> 8) & 0xFF), GreenOf(background) },
        { static_cast<int>(pixel & 0xFF), BlueOf(background) } };
    for (const auto& channel : channels)
        if (std::abs(channel[0] - channel[1]) > level)
            return true;
    return false;
}

inline bool Inked(std::uint32_t pixel, Colour background)
{
    return Differs(pixel, background, kInkLevel);
}

inline bool TouchedNear(const ViewImage& image, int x, int y, Colour background)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx;
            const int ny = y + dy;
            if (nx >= 0 && ny >= 0 && nx < image.Width() && ny < image.Height()
                && Differs(image.Pixel(nx, ny), background, kTouchLevel))
                return true;
        }
    return false;
}

inline PictureDifference Compare(const ViewImage& a, const ViewImage& b, Colour background)
{
    PictureDifference difference;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            const bool inA = Inked(a.Pixel(x, y), background);
            const bool inB = Inked(b.Pixel(x, y), background);
            if (inA == inB)
                continue;
            ++difference.differing;
            if (!TouchedNear(inA ? b : a, x, y, background))
                ++difference.outOfPlace;
        }
    difference.differingShare = static_cast<double>(difference.differing)
        / (static_cast<double>(a.Width()) * static_cast<double>(a.Height()));
    return difference;
}

// The colours of two pictures of the same view apart, drawn without a background so that
// a pixel's colour is its lines' whatever they cover of it: of the pixels at least half
// covered in both, how many differ by more than kInkLevel in a channel once their alpha is
// taken out, and their share of those.
struct ColourDifference {
    std::uint64_t inkedInBoth = 0;
    std::uint64_t apart = 0;
    double apartShare = 0;
};

inline ColourDifference CompareColours(const ViewImage& a, const ViewImage& b)
{
    ColourDifference difference;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            const std::uint32_t pa = a.Pixel(x, y);
            const std::uint32_t pb = b.Pixel(x, y);
            const int alphaA = static_cast<int>(pa >> 24);
            const int alphaB = static_cast<int>(pb >> 24);
            if (alphaA < 128 || alphaB < 128)
                continue;
            ++difference.inkedInBoth;
            bool apart = false;
            for (const int shift : { 16, 8, 0 }) {
                const int ca = static_cast<int>((pa >> shift) & 0xFF) * 255 / alphaA;
                const int cb = static_cast<int>((pb >> shift) & 0xFF) * 255 / alphaB;
                apart = apart || std::abs(ca - cb) > kInkLevel;
            }
            difference.apart += apart;
        }
    difference.apartShare = difference.inkedInBoth == 0
        ? 0
        : static_cast<double>(difference.apart) / static_cast<double>(difference.inkedInBoth);
    return difference;
}

// Draws `view` of `job` with the level of detail and with the full walk, and measures; with
// lines at their width where `lineWidth` (ViewRequest::lineWidth) is above 0, and coloured as
// `colours` asks, their colours measured apart in `colourDifference` where given.
inline PictureDifference LevelOfDetailAgainstFullWalk(const FractalJob& job,
    const ExploreView& view, Smoothing smoothing = Smoothing::Antialiased, double lineWidth = 0,
    const ViewColours& colours = {}, ColourDifference* colourDifference = nullptr)
{
    ViewImage detailed(view.width, view.height);
    ViewImage full(view.width, view.height);
    DrawViewImage(detailed, job,
        { .view = view,
            .detail = ViewDetail::LevelOfDetail,
            .colours = colours,
            .lineWidth = lineWidth },
        smoothing);
    DrawViewImage(full, job,
        { .view = view, .detail = ViewDetail::Full, .colours = colours, .lineWidth = lineWidth },
        smoothing);
    if (colourDifference != nullptr) {
        ViewImage bareDetailed(view.width, view.height);
        ViewImage bareFull(view.width, view.height);
        const ViewBackground none { ViewBackground::Kind::None };
        DrawViewImage(bareDetailed, job,
            { .view = view,
                .detail = ViewDetail::LevelOfDetail,
                .colours = colours,
                .background = none,
                .lineWidth = lineWidth },
            smoothing);
        DrawViewImage(bareFull, job,
            { .view = view,
                .detail = ViewDetail::Full,
                .colours = colours,
                .background = none,
                .lineWidth = lineWidth },
            smoothing);
        *colourDifference = CompareColours(bareDetailed, bareFull);
    }
    return Compare(detailed, full, job.backColour);
}

// The pixels of `view` whose centre lies within `reach` pixels of a line of the ideal path
// walked in full, computed exactly from the lines, and how many of them `image` leaves
// without ink: a line one pixel wide covers every one of them, however short its pieces.
struct PathPixels {
    std::uint64_t covered = 0;
    std::uint64_t missed = 0;
};

inline PathPixels PathPixelsMissed(
    const FractalJob& job, const ExploreView& view, const ViewImage& image, double reach = 0.45)
{
    const int width = image.Width();
    const int height = image.Height();
    std::vector<std::uint8_t> near(
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    WalkIdealPath(job, [&](const Vector2& from, const Vector2& to, int) {
        const auto x1 = static_cast<double>((from.x - view.origin.x) * view.scale);
        const auto y1 = static_cast<double>((from.y - view.origin.y) * view.scale);
        const auto x2 = static_cast<double>((to.x - view.origin.x) * view.scale);
        const auto y2 = static_cast<double>((to.y - view.origin.y) * view.scale);
        const double dx = x2 - x1;
        const double dy = y2 - y1;
        const double length = dx * dx + dy * dy;
        const int left = std::max(0, static_cast<int>(std::floor(std::min(x1, x2) - 1)));
        const int right = std::min(width - 1, static_cast<int>(std::ceil(std::max(x1, x2) + 1)));
        const int top = std::max(0, static_cast<int>(std::floor(std::min(y1, y2) - 1)));
        const int bottom = std::min(height - 1, static_cast<int>(std::ceil(std::max(y1, y2) + 1)));
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x) {
                const double px = x + 0.5;
                const double py = y + 0.5;
                const double t = length > 0
                    ? std::clamp(((px - x1) * dx + (py - y1) * dy) / length, 0.0, 1.0)
                    : 0.0;
                const double ex = x1 + t * dx - px;
                const double ey = y1 + t * dy - py;
                if (ex * ex + ey * ey < reach * reach)
                    near[static_cast<std::size_t>(y) * static_cast<std::size_t>(width)
                        + static_cast<std::size_t>(x)]
                        = 1;
            }
    });
    PathPixels pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (near[static_cast<std::size_t>(y) * static_cast<std::size_t>(width)
                    + static_cast<std::size_t>(x)]
                != 0) {
                ++pixels.covered;
                pixels.missed += !Inked(image.Pixel(x, y), job.backColour);
            }
    return pixels;
}

// How many pixels of a white-on-black `image` of `view` differ by more than `levels` from
// the exact coverage of the path's lines one pixel wide (every point within half a pixel of
// a line, each point once however often the path passes it), sampled 16 x 16 per pixel.
// With a `lineWidth` above 0 each line is as wide as ReferenceLineWidth says, the first one
// `lineWidth` pixels.
inline std::uint64_t PixelsOffTheExactCoverage(const FractalJob& job, const ExploreView& view,
    const ViewImage& image, int levels, double lineWidth = 0)
{
    constexpr int kGrid = 16;
    const int width = image.Width();
    const int height = image.Height();
    std::vector<std::uint8_t> covered(
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * kGrid * kGrid);
    WalkIdealPath(job, [&](const Vector2& from, const Vector2& to, int, int thinning) {
        const double radius
            = lineWidth > 0 ? ReferenceLineWidth(lineWidth, job.widthFactor, thinning) / 2 : 0.5;
        const auto x1 = static_cast<double>((from.x - view.origin.x) * view.scale);
        const auto y1 = static_cast<double>((from.y - view.origin.y) * view.scale);
        const auto x2 = static_cast<double>((to.x - view.origin.x) * view.scale);
        const auto y2 = static_cast<double>((to.y - view.origin.y) * view.scale);
        const double dx = x2 - x1;
        const double dy = y2 - y1;
        const double length = dx * dx + dy * dy;
        const double reach = radius + 0.5;
        const int left = std::max(0, static_cast<int>(std::floor(std::min(x1, x2) - reach)));
        const int right
            = std::min(width - 1, static_cast<int>(std::ceil(std::max(x1, x2) + reach)));
        const int top = std::max(0, static_cast<int>(std::floor(std::min(y1, y2) - reach)));
        const int bottom
            = std::min(height - 1, static_cast<int>(std::ceil(std::max(y1, y2) + reach)));
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                for (int sample = 0; sample < kGrid * kGrid; ++sample) {
                    const double px = x + (sample % kGrid + 0.5) / kGrid;
                    const double py = y + (sample / kGrid + 0.5) / kGrid;
                    const double t = length > 0
                        ? std::clamp(((px - x1) * dx + (py - y1) * dy) / length, 0.0, 1.0)
                        : 0.0;
                    const double ex = x1 + t * dx - px;
                    const double ey = y1 + t * dy - py;
                    if (ex * ex + ey * ey <= radius * radius)
                        covered[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width)
                                    + static_cast<std::size_t>(x))
                                * kGrid * kGrid
                            + static_cast<std::size_t>(sample)]
                            = 1;
                }
    });
    std::uint64_t off = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const auto first = covered.begin()
                + static_cast<std::ptrdiff_t>(
                    (static_cast<std::size_t>(y) * static_cast<std::size_t>(width)
                        + static_cast<std::size_t>(x))
                    * kGrid * kGrid);
            const auto count = std::count(first, first + kGrid * kGrid, 1);
            const auto exact = static_cast<int>(count * 255 / (kGrid * kGrid));
            off += std::abs(static_cast<int>(image.Pixel(x, y) & 0xFF) - exact) > levels;
        }
    return off;
}

} // namespace ramivex::testing

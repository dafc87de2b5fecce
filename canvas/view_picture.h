#pragma once

#include "codec/pdf_writer.h"
#include "codec/picture_format.h"
#include "engine/explore_view.h"

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

namespace ramivex {

enum class Smoothing { Antialiased, Aliased };

// The largest picture side the views are drawn at.
inline constexpr int kMaxPictureSide = 32768;

// A view drawn in memory: 32-bit pixels 0xAARRGGBB in native byte order with premultiplied
// alpha, rows `Stride()` bytes apart, the layout of QImage::Format_ARGB32_Premultiplied. The
// background is opaque, so every pixel is, unless the request asks for none
// (ViewBackground::Kind::None): then what no line covers is transparent. Sides up to 32767 pixels;
// an image that cannot be made (a side out of range, not enough memory) is not Ok() and has no
// pixels.
class ViewImage {
public:
    ViewImage(int width, int height);
    ~ViewImage();
    ViewImage(const ViewImage&) = delete;
    ViewImage& operator=(const ViewImage&) = delete;

    bool Ok() const { return surface_ != nullptr; }

    int Width() const { return width_; }

    int Height() const { return height_; }

    int Stride() const;

    const std::uint8_t* Data() const;

    // The pixel at (x, y) as 0xAARRGGBB.
    std::uint32_t Pixel(int x, int y) const;

private:
    friend DrawOutcome DrawViewImage(
        ViewImage& image, const FractalJob& job, const ViewRequest& request, Smoothing smoothing);
    struct Surface;
    int width_;
    int height_;
    std::unique_ptr<Surface> surface_;
};

// Draws `request.view` of the final generation of `job` into `image` (at the image's size) on
// its background colour (the request's background: the scheme's, a chosen one or none), with lines
// one pixel wide with round ends and joins: every pixel whose centre lies within half a pixel of a
// line is covered (aliased: inked); anti-aliased, the lines of one colour are one shape. The rest
// of the request as for DrawView.
DrawOutcome DrawViewImage(
    ViewImage& image, const FractalJob& job, const ViewRequest& request, Smoothing smoothing);

struct PictureResult {
    DrawOutcome outcome = DrawOutcome::Finished;
    std::string error; // empty when the picture was written or the drawing was cancelled
    // The picture shows a line: a PNG has a pixel not of the background colour, a document
    // was handed a line or a stamped subtree within a pixel and a half of its page. False
    // for a picture of the background alone, such as a zoom beside the drawing.
    bool ink = false;
};

// Writes `request.view` as a PNG image (as WriteViewPng does on the cores this process may
// run on, so a picture of any size up to kMaxPictureSide fits in little memory), or as an SVG
// or PDF document streamed as the view is walked (WriteViewDocument; `info` gives a PDF its
// title and page), to `out`; the rest of the request as for DrawView, the statistics summed
// over the bands, and the bands share footprints of their own where the request gives none.
// The bands draw with the request's rewriting state, or with one built for the job, and those
// on further threads with one each, as many at once as the memory budget has room for. After
// a cancel or an error what was written is incomplete. Memory that runs out throws
// std::bad_alloc.
PictureResult WriteViewPicture(std::ostream& out, PictureFormat format, const FractalJob& job,
    const ViewRequest& request, Smoothing smoothing, const PdfDocumentInfo& info = {});

} // namespace ramivex

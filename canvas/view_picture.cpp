#include "canvas/view_picture.h"

#include "canvas/view_bands.h"
#include "canvas/view_vector.h"
#include "codec/picture_source.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <vector>

namespace ramivex {

struct ViewImage::Surface {
    cairo_surface_t* surface;
    // The piece mask of anti-aliased drawings, kept from one to the next (a band drawn after
    // another reuses it): every drawing that finishes leaves it clear. `clear` is false while
    // a drawing runs, so one that threw leaves a mask made anew for the next.
    std::unique_ptr<PieceMask> mask;
    bool clear = false;

    ~Surface() { cairo_surface_destroy(surface); }
};

namespace {

// The lines of a view. On an anti-aliased image every line goes into the piece mask, whose
// samples the lines of one colour cover once however often the path draws them, so a
// colour is one shape (every point within half a pixel of a line), as it goes into the
// pixels when the next colour comes or the drawing ends. Elsewhere they are cairo strokes:
// a run of lines that continue one another in one colour is one path, stroked when the run
// ends or grows long, joined round on an aliased image (a bevel cuts off pixels whose
// centre the path passes within half a pixel of) and bevelled in a document.
class CairoLines final : public VectorSink {
public:
    // `mask` is the piece mask of `image` where it is anti-aliased, clear, else null.
    CairoLines(cairo_t* cairo, Smoothing smoothing, cairo_surface_t* image, PieceMask* mask)
        : cairo_(cairo)
        , image_(image)
        , mask_(mask)
    {
        if (mask_ != nullptr) {
            // From here on only the mask writes the pixels.
            cairo_surface_flush(image);
        }
        cairo_set_antialias(cairo_,
            smoothing == Smoothing::Antialiased ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
        SetPen(cairo_, 1.0, image != nullptr ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_BEVEL);
    }

    void SetLineWidth(double pixels) override
    {
        if (pixels == width_)
            return;
        if (pending_ != 0)
            Stroke();
        width_ = pixels;
        cairo_set_line_width(cairo_, pixels);
    }

    void Line(double x1, double y1, double x2, double y2, Colour colour) override
    {
        if (mask_) {
            mask_->Line(x1, y1, x2, y2, colour, width_);
            return;
        }
        if (pending_ != 0 && (colour != colour_ || x1 != lastX_ || y1 != lastY_))
            Stroke();
        if (pending_ == 0) {
            colour_ = colour;
            cairo_set_source_rgb(
                cairo_, RedOf(colour) / 255.0, GreenOf(colour) / 255.0, BlueOf(colour) / 255.0);
            cairo_move_to(cairo_, x1, y1);
        }
        cairo_line_to(cairo_, x2, y2);
        lastX_ = x2;
        lastY_ = y2;
        if (++pending_ == kLongRun)
            Stroke();
    }

    PieceMask* Pieces() override { return mask_; }

    void Finish()
    {
        if (mask_) {
            mask_->Flush();
            cairo_surface_mark_dirty(image_);
            return;
        }
        if (pending_ != 0)
            Stroke();
    }

private:
    // Bounds the length of a path in Line and in StrokeCoverage alike, so both split long runs by
    // the same rule.
    static constexpr int kLongRun = 4096;

    static void SetPen(cairo_t* cairo, double width, cairo_line_join_t join)
    {
        cairo_set_line_width(cairo, width);
        cairo_set_line_cap(cairo, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cairo, join);
    }

    void Stroke()
    {
        cairo_stroke(cairo_);
        pending_ = 0;
    }

    cairo_t* cairo_;
    cairo_surface_t* image_;
    PieceMask* mask_;
    int pending_ = 0;
    double width_ = 1;
    Colour colour_ = 0;
    double lastX_ = 0;
    double lastY_ = 0;
};

void PaintBackground(cairo_t* cairo, Colour colour)
{
    cairo_set_source_rgb(
        cairo, RedOf(colour) / 255.0, GreenOf(colour) / 255.0, BlueOf(colour) / 255.0);
    cairo_paint(cairo);
}

// Draws onto `surface`; `mask` as for CairoLines.
DrawOutcome DrawOn(cairo_surface_t* surface, const FractalJob& job, const ViewRequest& request,
    Smoothing smoothing, PieceMask* mask)
{
    cairo_t* cairo = cairo_create(surface);
    if (const std::optional<Colour> background = request.background.Paint(job.backColour))
        PaintBackground(cairo, *background);
    else {
        // Without a background the picture starts transparent.
        cairo_set_operator(cairo, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cairo);
        cairo_set_operator(cairo, CAIRO_OPERATOR_OVER);
    }
    CairoLines lines(cairo, smoothing,
        cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE ? surface : nullptr, mask);
    const DrawOutcome outcome = request.rewriting != nullptr
        ? DrawView(lines, job, *request.rewriting, request)
        : DrawView(lines, job, request);
    lines.Finish();
    cairo_destroy(cairo);
    cairo_surface_flush(surface);
    return outcome;
}

} // namespace

ViewImage::ViewImage(int width, int height)
    : width_(width)
    , height_(height)
{
    if (width <= 0 || height <= 0 || width >= kMaxPictureSide || height >= kMaxPictureSide)
        return;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return;
    }
    surface_.reset(new Surface { surface, nullptr, false });
}

// Defined here because deleting a Surface needs its full type, which the header only declares.
ViewImage::~ViewImage() = default;

int ViewImage::Stride() const
{
    return surface_ ? cairo_image_surface_get_stride(surface_->surface) : 0;
}

const std::uint8_t* ViewImage::Data() const
{
    return surface_ ? cairo_image_surface_get_data(surface_->surface) : nullptr;
}

// The image must be Ok() and (x, y) inside it. The row offset is computed in ptrdiff_t, as the
// largest images pass the range of 32 bits.
std::uint32_t ViewImage::Pixel(int x, int y) const
{
    const std::uint8_t* row = Data() + static_cast<std::ptrdiff_t>(y) * Stride();
    return reinterpret_cast<const std::uint32_t*>(row)[x];
}

DrawOutcome DrawViewImage(
    ViewImage& image, const FractalJob& job, const ViewRequest& request, Smoothing smoothing)
{
    if (!image.Ok())
        return DrawOutcome::Finished;
    ViewRequest fitted = request;
    fitted.view.width = image.Width();
    fitted.view.height = image.Height();
    ViewImage::Surface& surface = *image.surface_;
    PieceMask* mask = nullptr;
    if (smoothing == Smoothing::Antialiased) {
        if (!surface.mask || !surface.clear)
            surface.mask = std::make_unique<PieceMask>(
                reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface.surface)),
                image.Width(), image.Height(), cairo_image_surface_get_stride(surface.surface) / 4);
        mask = surface.mask.get();
        surface.clear = false;
    }
    const DrawOutcome outcome = DrawOn(surface.surface, job, fitted, smoothing, mask);
    surface.clear = true;
    return outcome;
}

PictureResult WriteViewPicture(std::ostream& out, PictureFormat format, const FractalJob& job,
    const ViewRequest& request, Smoothing smoothing, const PdfDocumentInfo& info)
{
    // The bands draw with this rewriting state, and those on further threads with their own.
    if (request.rewriting == nullptr) {
        const Rewriting rewriting(job);
        ViewRequest built = request;
        built.rewriting = &rewriting;
        return WriteViewPicture(out, format, job, built, smoothing, info);
    }
    if (format == PictureFormat::Png)
        return WriteViewPng(out, job, request, smoothing, UsableCores(), PngSourceChunks(info));
    return WriteViewDocument(out, format, job, request, smoothing, info);
}

} // namespace ramivex

#include "codec/pdf_surface.h"

#include "codec/line_clip.h"

#include <algorithm>
#include <cmath>

namespace ramivex {

namespace {

// Points this far out are written as they are; lines that reach beyond are clipped.
constexpr std::int64_t kFar = std::int64_t { 1 } << 24;

bool Near(Point point)
{
    return point.x > -kFar && point.x < kFar && point.y > -kFar && point.y < kFar;
}

} // namespace

PdfSurface::PdfSurface(std::ostream& out, int width, int height, const PdfDocumentInfo& info)
    : pdf_(out, width, height, info)
    , width_(width)
    , height_(height)
{
    pdf_.Content("1 w 2 J 0 j\n");
}

PdfSurface::~PdfSurface()
{
    try {
        Finish();
    } catch (...) {
        // As SvgSurface: the stream's state tells that the document is incomplete.
    }
}

void PdfSurface::SetPenWidth(int)
{
}

void PdfSurface::Rectangle(int x1, int y1, int x2, int y2)
{
    if (finished_)
        return;
    ClosePolyline();
    const std::int64_t width = std::int64_t { x2 } - x1;
    const std::int64_t height = std::int64_t { y2 } - y1;
    if (width <= 0 || height <= 0)
        return;
    // As SvgSurface's: the pen colour fills the whole rectangle, the brush its inside.
    const auto fill
        = [&](std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h, Colour colour) {
              pdf_.FillColour(colour);
              pdf_.Number(x * 10);
              pdf_.Number(y * 10);
              pdf_.Number(w * 10);
              pdf_.Number(h * 10);
              pdf_.Content("re f\n");
          };
    fill(x1, y1, width, height, penColour_);
    if (width > 2 && height > 2)
        fill(std::int64_t { x1 } + 1, std::int64_t { y1 } + 1, width - 2, height - 2, brushColour_);
}

void PdfSurface::Line(Point from, Point to)
{
    if (finished_ || from == to)
        return;
    if (!Near(from) || !Near(to)) {
        ClosePolyline();
        ClippedLine(from, to);
        return;
    }
    const Point step { to.x - from.x, to.y - from.y };
    if (polylineOpen_ && from == last_ && penColour_ == polylineColour_) {
        if (step == step_) {
            last_ = to;
            return;
        }
        Centre(last_.x);
        Centre(last_.y);
        pdf_.Content("l\n");
        last_ = to;
        step_ = step;
        return;
    }
    ClosePolyline();
    if (!strokeColourSet_ || strokeColour_ != penColour_) {
        pdf_.StrokeColour(penColour_);
        strokeColour_ = penColour_;
        strokeColourSet_ = true;
    }
    Centre(from.x);
    Centre(from.y);
    pdf_.Content("m\n");
    polylineOpen_ = true;
    polylineColour_ = penColour_;
    last_ = to;
    step_ = step;
}

void PdfSurface::MoveTo(Point)
{
    if (!finished_)
        ClosePolyline();
}

void PdfSurface::Finish()
{
    if (finished_)
        return;
    ClosePolyline();
    finished_ = true;
    pdf_.Finish();
}

void PdfSurface::ClosePolyline()
{
    if (!polylineOpen_)
        return;
    Centre(last_.x);
    Centre(last_.y);
    pdf_.Content("l S\n");
    polylineOpen_ = false;
}

// A line with an end far out, cut to the drawing and a few pixels around it: what lies
// beyond sets no pixel. Its ends are then no longer integer points.
void PdfSurface::ClippedLine(Point from, Point to)
{
    const double margin = 4;
    const double x0 = static_cast<double>(from.x) + 0.5;
    const double y0 = static_cast<double>(from.y) + 0.5;
    const double dx = static_cast<double>(to.x) - static_cast<double>(from.x);
    const double dy = static_cast<double>(to.y) - static_cast<double>(from.y);
    const std::optional<LineSpan> span
        = ClipLine(x0, y0, dx, dy, -margin, -margin, width_ + margin, height_ + margin);
    if (!span)
        return;
    const auto [low, high] = *span;
    if (!strokeColourSet_ || strokeColour_ != penColour_) {
        pdf_.StrokeColour(penColour_);
        strokeColour_ = penColour_;
        strokeColourSet_ = true;
    }
    const auto number = [&](double value) { pdf_.Number(std::llround(value * 10)); };
    number(x0 + low * dx);
    number(y0 + low * dy);
    pdf_.Content("m ");
    number(x0 + high * dx);
    number(y0 + high * dy);
    pdf_.Content("l S\n");
}

// The centre of the pixel at `value`.
void PdfSurface::Centre(std::int64_t value)
{
    pdf_.Number(value * 10 + 5);
}

} // namespace ramivex

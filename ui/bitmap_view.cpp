/*
 * Paints either the picture or, while explored_ is not null, an explored image with its overview
 * and note on top. Refresh converts the picture to a QImage, and paintEvent averages that to the
 * device size and keeps the result until the size changes or the next Refresh. The setters store
 * what they are given and schedule a repaint. Painting undoes the painter's own transform to work
 * in whole device pixels, and DeviceRect rounds the edges in the same way for callers outside a
 * paint event.
 */
#include "ui/bitmap_view.h"

#include "ui/area_average.h"

#include <QPainter>

#include <algorithm>

namespace ramivex {

namespace {

// The arms of the overview's cross, and the space around the zoom beside it, in device pixels.
constexpr int kCrossArm = 4;
constexpr int kZoomPadding = 2;

// 0x00BBGGRR as the bitmap holds it, to the 0xAARRGGBB of QImage::Format_RGB32.
QRgb ToQRgb(Colour colour)
{
    return qRgb(RedOf(colour), GreenOf(colour), BlueOf(colour));
}

} // namespace

BitmapView::BitmapView(QWidget* parent)
    : QWidget(parent)
{
    // Qt then does not clear the widget before painting, so paintEvent has to fill all of it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void BitmapView::SetPicture(const Bitmap& picture)
{
    // An explored image stays in view, since only the picture behind it changes.
    picture_.emplace(picture);
    Refresh();
}

void BitmapView::ShowExplored(
    const QImage& image, const QTransform& transform, QColor background, const QString& note)
{
    // This image being non-null is what makes the view count as exploring; a null one would bring
    // the picture back.
    explored_ = image;
    exploredTransform_ = transform;
    exploredBackground_ = background;
    note_ = note;
    update();
}

void BitmapView::SetOverview(const QImage& image, const QRectF& frame, const QString& zoom)
{
    overview_ = image;
    overviewFrame_ = frame;
    overviewZoom_ = zoom;
    update();
}

bool BitmapView::OverviewCross() const
{
    // Both sides must be below a pixel: a frame of 0.5 by 3 is still drawn as a rectangle.
    return overviewFrame_.width() < 1 && overviewFrame_.height() < 1;
}

QFont BitmapView::OverviewZoomFont() const
{
    QFont small = font();
    // The overview is painted in device pixels, so the font grows with the ratio: 10 * 1.25 = 12.5
    // gives 13 pixels.
    small.setPixelSize(std::max(8, qRound(10 * devicePixelRatioF())));
    return small;
}

QRect BitmapView::OverviewZoomRect() const
{
    const QRect inset = OverviewRect();
    if (inset.isEmpty() || overviewZoom_.isEmpty() || !OverviewCross())
        return {};
    const QFontMetrics metrics(OverviewZoomFont());
    const QSize size(metrics.horizontalAdvance(overviewZoom_) + 2 * kZoomPadding,
        metrics.height() + 2 * kZoomPadding);
    const QPoint cross = (overviewFrame_.center() + QPointF(inset.topLeft())).toPoint();
    // Beside the cross's arm, clear of it.
    const int gap = kCrossArm + 3;
    int left = cross.x() + gap;
    // QRect::right() is the last pixel inside, hence the + 1. In an inset from 100 to 299 with the
    // cross at 280, a box 40 wide would end at 287 + 40 = 327, past 300, so it moves to 280 - 7 -
    // 40 = 233.
    if (left + size.width() > inset.right() + 1)
        left = cross.x() - gap - size.width();
    left = std::max(left, inset.left());
    const int top = std::clamp(
        cross.y() - size.height() / 2, inset.top(), inset.bottom() + 1 - size.height());
    // A box wider than the inset is cut off at its right edge.
    return QRect(QPoint(left, top), size).intersected(inset);
}

QRect BitmapView::OverviewRect() const
{
    if (overview_.isNull() || explored_.isNull())
        return {};
    constexpr int kMargin = 8;
    const QSize area = DeviceRect().size();
    // An area of 800 by 600 puts an overview of 200 by 150 at (592, 442).
    return { QPoint(area.width() - kMargin - overview_.width(),
                 area.height() - kMargin - overview_.height()),
        overview_.size() };
}

void BitmapView::EndExplored()
{
    explored_ = QImage();
    overview_ = QImage();
    note_.clear();
    update();
}

QRect BitmapView::DeviceRect() const
{
    const qreal ratio = devicePixelRatioF();
    const QPointF corner = QPointF(mapTo(window(), QPoint(0, 0))) * ratio;
    // The edges are rounded, not the size, so widgets that share a logical edge share it on the
    // screen too. At 1.25, a view at 3 that is 10 wide runs from 3.75 to 16.25 and covers pixels 4
    // to 15; the - 1 is there because QRect's corners are inclusive.
    const QRectF exact(corner, QSizeF(size()) * ratio);
    return { QPoint(qRound(exact.left()), qRound(exact.top())),
        QPoint(qRound(exact.right()) - 1, qRound(exact.bottom()) - 1) };
}

QPointF BitmapView::ToDevice(QPointF position) const
{
    const qreal ratio = devicePixelRatioF();
    const QPointF inWindow = QPointF(mapTo(window(), QPoint(0, 0))) + position;
    // The rounded corner is subtracted, so a position can come out slightly negative: 3.75 - 4 =
    // -0.25 for the left edge in that case.
    return inWindow * ratio - QPointF(DeviceRect().topLeft());
}

void BitmapView::Refresh()
{
    // Forces paintEvent to average again even if the size stays the same.
    scaled_ = QImage();
    if (!picture_) {
        shown_ = QImage();
        update();
        return;
    }
    const int width = picture_->Width();
    const int height = picture_->Height();
    if (shown_.width() != width || shown_.height() != height)
        shown_ = QImage(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        // scanLine detaches a shared image, so a copy taken from ShownImage() earlier keeps its
        // old pixels.
        auto* row = reinterpret_cast<QRgb*>(shown_.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = ToQRgb(picture_->Pixel(x, y));
    }
    update();
}

// The view's rectangle is placed on whole device pixels and the picture drawn there without
// any further scaling, so that at a scale of 1.25 its pixels are the screen's pixels even
// where the view's logical position falls between two of them.
void BitmapView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Also colours the edge pixels that the rounded target may leave uncovered.
    painter.fillRect(rect(), palette().window());
    if (shown_.isNull() && explored_.isNull())
        return;
    const QTransform toDevice = painter.deviceTransform();
    const QRectF exact = toDevice.mapRect(QRectF(rect()));
    const QRect target(QPoint(qRound(exact.left()), qRound(exact.top())),
        QPoint(qRound(exact.right()) - 1, qRound(exact.bottom()) - 1));
    if (target.isEmpty())
        return;
    if (!explored_.isNull()) {
        PaintExplored(painter, target);
        return;
    }
    // After a Refresh scaled_ is null and its size differs from that of a target that is not
    // empty, so one test covers both cases.
    if (scaled_.size() != target.size())
        scaled_ = AreaAverage(shown_, target.size());
    // World coordinates in device pixels from the target's corner: p * T * D^-1 * W * B = p * T,
    // as the device transform D is W * B.
    painter.setWorldTransform(QTransform::fromTranslate(target.left(), target.top())
        * toDevice.inverted() * painter.worldTransform());
    painter.drawImage(QPoint(0, 0), scaled_);
}

// In device pixels from the target's corner, as the picture is painted; the note in logical
// pixels, so that it keeps the size of the window's text.
void BitmapView::PaintExplored(QPainter& painter, const QRect& target)
{
    const QTransform logical = painter.worldTransform();
    const QTransform toDevice = painter.deviceTransform();
    const QTransform fromTarget
        = QTransform::fromTranslate(target.left(), target.top()) * toDevice.inverted() * logical;
    painter.setWorldTransform(fromTarget);
    // The clip keeps its place on the device when the transform changes below, so a magnified
    // image cannot spill out of the view.
    painter.setClipRect(QRect(QPoint(0, 0), target.size()));
    painter.fillRect(QRect(QPoint(0, 0), target.size()), exploredBackground_);
    // Without scaling or shifting, the pixels are copied one to one and need no smoothing.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !exploredTransform_.isIdentity());
    // Qt applies the left factor first: image pixels to the view's device pixels, then those to
    // the painter.
    painter.setWorldTransform(exploredTransform_ * fromTarget);
    painter.drawImage(QPoint(0, 0), explored_);
    if (const QRect inset = OverviewRect(); !inset.isEmpty()) {
        // Drops the image's transform, or the overview would be moved and scaled with it.
        painter.setWorldTransform(fromTarget);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(inset.topLeft(), overview_);
        painter.setPen(QColor(128, 128, 128));
        // A one-pixel outline reaches one pixel past the rectangle's width and height, so this
        // runs just around the overview without covering its pixels. It comes before the clip to
        // the inset, which would hide it.
        painter.drawRect(inset.adjusted(-1, -1, 0, 0));
        painter.setClipRect(inset);
        painter.setPen(QPen(QColor(255, 64, 64), 1));
        const QRectF frame = overviewFrame_.translated(inset.topLeft());
        if (OverviewCross()) {
            const QPointF c = frame.center();
            painter.drawLine(c - QPointF(kCrossArm, 0), c + QPointF(kCrossArm, 0));
            painter.drawLine(c - QPointF(0, kCrossArm), c + QPointF(0, kCrossArm));
            if (const QRect box = OverviewZoomRect(); !box.isEmpty()) {
                // The note below derives its font from the painter's, so the zoom's font must not
                // remain set.
                painter.save();
                painter.fillRect(box, QColor(0, 0, 0, 170));
                painter.setPen(QColor(230, 230, 230));
                painter.setFont(OverviewZoomFont());
                painter.drawText(box, Qt::AlignCenter, overviewZoom_);
                painter.restore();
            }
        } else {
            painter.drawRect(frame);
        }
    }
    painter.setWorldTransform(logical);
    painter.setClipping(false);
    if (note_.isEmpty())
        return;
    QFont font = painter.font();
    // Four fifths of the painter's font: 15 pixels become 12, and small fonts stop at 8.
    font.setPixelSize(std::max(8, font.pixelSize() * 4 / 5));
    painter.setFont(font);
    constexpr int kMargin = 4;
    constexpr int kPadding = 3;
    // Taken after setFont, so that the box is measured in the font the note is written in.
    const QFontMetrics metrics = painter.fontMetrics();
    const QRect box(kMargin, height() - kMargin - metrics.height() - 2 * kPadding,
        metrics.horizontalAdvance(note_) + 2 * kPadding, metrics.height() + 2 * kPadding);
    painter.fillRect(box, QColor(0, 0, 0, 170));
    painter.setPen(QColor(230, 230, 230));
    painter.drawText(box, Qt::AlignCenter, note_);
}

} // namespace ramivex

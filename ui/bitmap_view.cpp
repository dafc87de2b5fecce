#include "ui/bitmap_view.h"

#include "ui/area_average.h"

#include <QPainter>

namespace ramivex {

namespace {

// 0x00BBGGRR as the bitmap holds it, to the 0xAARRGGBB of QImage::Format_RGB32.
QRgb ToQRgb(Colour colour)
{
    return qRgb(RedOf(colour), GreenOf(colour), BlueOf(colour));
}

} // namespace

BitmapView::BitmapView(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void BitmapView::SetPicture(const Bitmap& picture)
{
    picture_.emplace(picture);
    Refresh();
}

void BitmapView::Refresh()
{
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
    painter.fillRect(rect(), palette().window());
    if (shown_.isNull())
        return;
    const QTransform toDevice = painter.deviceTransform();
    const QRectF exact = toDevice.mapRect(QRectF(rect()));
    const QRect target(QPoint(qRound(exact.left()), qRound(exact.top())),
        QPoint(qRound(exact.right()) - 1, qRound(exact.bottom()) - 1));
    if (target.isEmpty())
        return;
    if (scaled_.size() != target.size())
        scaled_ = AreaAverage(shown_, target.size());
    // World coordinates in device pixels from the target's corner: p * T * D^-1 * W * B = p * T,
    // as the device transform D is W * B.
    painter.setWorldTransform(QTransform::fromTranslate(target.left(), target.top())
        * toDevice.inverted() * painter.worldTransform());
    painter.drawImage(QPoint(0, 0), scaled_);
}

} // namespace ramivex

#pragma once

#include "raster/bitmap.h"

#include <QImage>
#include <QWidget>

#include <optional>

namespace ramivex {

// The drawing area: a passive view of its picture, a bitmap that keeps its own size in pixels
// whatever the screen. The view shows the whole picture scaled to the device pixels it covers:
// pixel for pixel where it covers as many as the picture has, otherwise averaged over areas
// (AreaAverage), so that lines one pixel wide stay visible. The handlers draw on the picture
// and then call Refresh; the view never draws on it.
class BitmapView final : public QWidget {
    Q_OBJECT

public:
    explicit BitmapView(QWidget* parent);

    // A copy of `picture` becomes the picture.
    void SetPicture(const Bitmap& picture);

    // The picture to draw on; SetPicture must have been called.
    Bitmap& Picture() { return *picture_; }

    const Bitmap& Picture() const { return *picture_; }

    // Takes the picture's current pixels for display and schedules a repaint.
    void Refresh();

    // What the view shows: the picture as of the last Refresh, at the picture's size.
    const QImage& ShownImage() const { return shown_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<Bitmap> picture_;
    QImage shown_;
    QImage scaled_; // shown_ at the device size last painted; null after a Refresh
};

} // namespace ramivex

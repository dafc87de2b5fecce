#pragma once

#include "raster/bitmap.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QTransform>
#include <QWidget>

#include <optional>

class QPainter;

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

    // While exploring, the view shows `image` instead of the picture, without any further
    // scaling: `transform` takes its pixels to the view's device pixels, the parts it leaves
    // uncovered are filled with `background`, and `note` is written in the lower left corner.
    // The picture is kept as it is for when the exploring ends.
    void ShowExplored(
        const QImage& image, const QTransform& transform, QColor background, const QString& note);

    // While exploring, `image` (device pixels) is shown in the lower right corner of the view,
    // framed, with `frame` (in the image's pixels) marked on it: as a rectangle, or as a
    // cross at its centre where it is smaller than a pixel, with `zoom` written beside the
    // cross. A null image shows none.
    void SetOverview(const QImage& image, const QRectF& frame, const QString& zoom = {});

    // Where the overview is shown, in device pixels from the corner of DeviceRect(); empty
    // while none is.
    QRect OverviewRect() const;

    const QImage& Overview() const { return overview_; }

    // The zoom written beside the cross, and where: in device pixels from the corner of
    // DeviceRect(), within the overview, to the right of the cross where it fits there and
    // else to its left. Empty while the overview shows no cross or no zoom.
    const QString& OverviewZoom() const { return overviewZoom_; }

    QRect OverviewZoomRect() const;

    // Shows the picture again.
    void EndExplored();

    bool Explored() const { return !explored_.isNull(); }

    // The image shown while exploring, and the note written on it; null and empty otherwise.
    const QImage& ExploredImage() const { return explored_; }

    const QString& Note() const { return note_; }

    // The view's bounds in device pixels of its window, as it is painted there: its logical
    // bounds scaled by the device pixel ratio, each edge rounded to a whole device pixel.
    QRect DeviceRect() const;

    // The point `position` (logical, from the view's top left corner) in device pixels from
    // the corner of DeviceRect().
    QPointF ToDevice(QPointF position) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void PaintExplored(QPainter& painter, const QRect& target);
    // Whether the overview's frame is marked by a cross, and the font of the zoom beside it.
    bool OverviewCross() const;
    QFont OverviewZoomFont() const;

    std::optional<Bitmap> picture_;
    QImage explored_;
    QTransform exploredTransform_;
    QColor exploredBackground_;
    QString note_;
    QImage overview_;
    QRectF overviewFrame_;
    QString overviewZoom_;
    QImage shown_;
    QImage scaled_; // shown_ at the device size last painted; null after a Refresh
};

} // namespace ramivex

#pragma once

#include "engine/explore_view.h"
#include "engine/rewriting.h"

#include <QPointF>
#include <QString>
#include <QTransform>

class QLocale;

namespace ramivex {

// How the drawing area moves through explore views: pure functions of the views, in device
// pixels of the area (x to the right, y downwards, from its top left corner).

// The zoom relative to the whole view within which the area explores unanchored: beyond it
// the sums of the path no longer place a line within a hundredth of a device pixel, and the
// view is anchored to a subtree (engine/explore_anchor.h). Anchored, it zooms on while a step
// is at most kMostPixelsPerStep device pixels long (or up to kMaxExploreZoom, where that is
// deeper), and at most kMaxAnchoredZoom.
inline constexpr double kMaxExploreZoom = 1e12;
inline constexpr double kMostPixelsPerStep = 1e6;
inline constexpr double kPowerZoom = 1e15;
inline constexpr double kMinExploreZoom = 0.01;
// The zoom of one notch of the mouse wheel, and of View > Zoom In.
inline constexpr double kWheelNotchZoom = 1.25;
inline constexpr double kMenuZoom = 2.0;

// The view that shows the ideal path where the designed picture shows the job's drawing: the
// start point's pixel centre at the path's origin and `job.displacement` pixels a step, the
// picture scaled by `devicePerPicture` device pixels a picture pixel. A displacement below 1
// counts as 1.
ExploreView DesignedView(const FractalJob& job, int width, int height, double devicePerPicture);

// `view` zoomed by `factor` about the device point `at`: the path point under it stays there.
// The zoom relative to `whole` stays at kMinExploreZoom or more, and at most where a step is
// kMostPixelsPerStep long or the zoom kMaxExploreZoom, whichever is deeper (and at most
// kMaxAnchoredZoom).
ExploreView ZoomedAbout(
    const ExploreView& view, const ExploreView& whole, QPointF at, double factor);

// `view` moved with the pointer by `delta` device pixels: the path follows the pointer.
ExploreView PannedBy(const ExploreView& view, QPointF delta);

// `view` as a picture of `width` x `height` device pixels shows it: the same part of the path
// about the same centre, scaled by the smaller of the two ratios of the sizes, so that all it
// showed stays in the picture.
ExploreView ResizedView(const ExploreView& view, int width, int height);

// The scale of `view` relative to that of `whole`.
double ZoomOf(const ExploreView& view, const ExploreView& whole);

// The transform from the pixels of a picture drawn for `drawn` to the device pixels of
// `wanted`: it shows an older picture where the wanted one will be while that is drawn.
QTransform PreviewTransform(const ExploreView& drawn, const ExploreView& wanted);

// "×1 234" for a zoom of 1234: whole numbers from 10 on, grouped as `locale` groups them;
// below 10 with up to two decimals, trailing zeros dropped; from kPowerZoom on (anchored
// zooms) three digits and the power of ten, "×1.25·10^45".
QString ZoomText(double zoom, const QLocale& locale);

// The zoom as short as the overview's cross can carry it: ZoomText below 10 000, beyond that
// one decimal of the leading digits and the power of ten, "×1.2e12" (a zero decimal dropped:
// "×1e6"), with the decimal point and digits of `locale`.
QString ShortZoomText(double zoom, const QLocale& locale);

// The note the area shows while exploring; without the zoom while it is 0 (not known yet).
// For a view that shows no line it says so and names View > Nearest Line and its key.
QString ExploreNote(double zoom, const QLocale& locale, bool empty = false);

// `view` moved so that the path point `point` is at its centre.
ExploreView CentredOn(const ExploreView& view, const Vector2& point);

} // namespace ramivex

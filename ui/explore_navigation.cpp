#include "ui/explore_navigation.h"

#include "engine/definition_reader.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace ramivex {

ExploreView DesignedView(const FractalJob& job, int width, int height, double devicePerPicture)
{
    const Coordinate step = std::max<Coordinate>(job.displacement, 1);
    ExploreView view;
    view.width = width;
    view.height = height;
    view.scale = step * static_cast<Coordinate>(devicePerPicture);
    // A picture pixel x covers x .. x + 1, so the start point's centre is x0 + 0.5.
    view.origin = { -(static_cast<Coordinate>(job.x0) + 0.5L) / step,
        -(static_cast<Coordinate>(job.y0) + 0.5L) / step };
    return view;
}

ExploreView ZoomedAbout(
    const ExploreView& view, const ExploreView& whole, QPointF at, double factor)
{
    const Coordinate low = whole.scale * static_cast<Coordinate>(kMinExploreZoom);
    const Coordinate high
        = std::min(std::max(whole.scale * static_cast<Coordinate>(kMaxExploreZoom),
                       static_cast<Coordinate>(kMostPixelsPerStep)),
            whole.scale * kMaxAnchoredZoom);
    const Coordinate scale = std::clamp(view.scale * static_cast<Coordinate>(factor), low, high);
    const Coordinate x = static_cast<Coordinate>(at.x());
    const Coordinate y = static_cast<Coordinate>(at.y());
    ExploreView zoomed = view;
    zoomed.scale = scale;
    zoomed.origin = { view.origin.x + x / view.scale - x / scale,
        view.origin.y + y / view.scale - y / scale };
    return zoomed;
}

ExploreView PannedBy(const ExploreView& view, QPointF delta)
{
    ExploreView panned = view;
    panned.origin = { view.origin.x - static_cast<Coordinate>(delta.x()) / view.scale,
        view.origin.y - static_cast<Coordinate>(delta.y()) / view.scale };
    return panned;
}

ExploreView ResizedView(const ExploreView& view, int width, int height)
{
    if (width == view.width && height == view.height)
        return view;
    const Coordinate factor = std::min(static_cast<Coordinate>(width) / std::max(1, view.width),
        static_cast<Coordinate>(height) / std::max(1, view.height));
    const Vector2 centre { view.origin.x + view.width / (2 * view.scale),
        view.origin.y + view.height / (2 * view.scale) };
    ExploreView resized;
    resized.width = width;
    resized.height = height;
    resized.scale = view.scale * factor;
    resized.origin
        = { centre.x - width / (2 * resized.scale), centre.y - height / (2 * resized.scale) };
    return resized;
}

double ZoomOf(const ExploreView& view, const ExploreView& whole)
{
    return static_cast<double>(view.scale / whole.scale);
}

// wanted = (path - o_w) s_w and path = drawn / s_d + o_d, so wanted = drawn k + (o_d - o_w) s_w
// with k = s_w / s_d.
QTransform PreviewTransform(const ExploreView& drawn, const ExploreView& wanted)
{
    const auto k = static_cast<double>(wanted.scale / drawn.scale);
    const auto dx = static_cast<double>((drawn.origin.x - wanted.origin.x) * wanted.scale);
    const auto dy = static_cast<double>((drawn.origin.y - wanted.origin.y) * wanted.scale);
    return { k, 0, 0, k, dx, dy };
}

QString ZoomText(double zoom, const QLocale& locale)
{
    QString number;
    if (zoom >= kPowerZoom) {
        // Anchored zooms beyond the old floor: three digits and the power of ten.
        int power = static_cast<int>(std::floor(std::log10(zoom)));
        double mantissa = std::round(zoom / std::pow(10.0, power) * 100) / 100;
        if (mantissa >= 10) {
            mantissa /= 10;
            ++power;
        }
        return QStringLiteral("\u00D7") + locale.toString(mantissa, 'f', 2)
            + QStringLiteral("\u00B710^") + locale.toString(power);
    }
    if (zoom >= 9.995) {
        number = locale.toString(std::round(zoom), 'f', 0);
    } else {
        number = locale.toString(zoom, 'f', 2);
        const QString point = locale.decimalPoint();
        while (number.endsWith(locale.zeroDigit()))
            number.chop(1);
        if (number.endsWith(point))
            number.chop(point.size());
    }
    return QStringLiteral("\u00D7") + number;
}

QString ShortZoomText(double zoom, const QLocale& locale)
{
    if (!(zoom >= 9999.5))
        return ZoomText(zoom, locale);
    int exponent = static_cast<int>(std::floor(std::log10(zoom)));
    double leading = std::round(zoom / std::pow(10.0, exponent) * 10) / 10;
    if (leading >= 10) {
        leading /= 10;
        ++exponent;
    }
    QString number = locale.toString(leading, 'f', 1);
    const QString zeroDecimal = locale.decimalPoint() + locale.zeroDigit();
    if (number.endsWith(zeroDecimal))
        number.chop(zeroDecimal.size());
    return QStringLiteral("\u00D7") + number + u'e' + locale.toString(exponent);
}

ExploreView CentredOn(const ExploreView& view, const Vector2& point)
{
    ExploreView centred = view;
    centred.origin = { point.x - static_cast<Coordinate>(view.width) / 2 / view.scale,
        point.y - static_cast<Coordinate>(view.height) / 2 / view.scale };
    return centred;
}

QString ExploreNote(double zoom, const QLocale& locale, bool empty)
{
    if (empty && zoom > 0)
        return QStringLiteral("Exploring \u2014 %1 \u2014 this view shows no line: View > Nearest "
                              "Line (Ctrl+L) goes to the nearest one")
            .arg(ZoomText(zoom, locale));
    if (zoom <= 0)
        return QStringLiteral(
            "Exploring \u2014 double-click: whole drawing, Draw: back to the designed picture");
    return QStringLiteral("Exploring \u2014 %1 \u2014 double-click: whole drawing, Draw: back to "
                          "the designed picture")
        .arg(ZoomText(zoom, locale));
}

} // namespace ramivex

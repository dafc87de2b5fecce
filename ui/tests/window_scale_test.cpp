// The window at the screen's scale: controls laid out in pixels of a 120 ppi screen and mapped
// to logical pixels, label texts that fit their controls, and the drawing area that shows its
// 1000 x 650 bitmap whole at every scale.

#include "ui/area_average.h"
#include "ui/bitmap_view.h"
#include "ui/definition_box.h"
#include "ui/layout_pixels.h"
#include "ui/tests/test_registry.h"
#include "ui/tests/window_test_support.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <array>
#include <cmath>
#include <cstring>

namespace ramivex::testing {

namespace {

struct LaidOut {
    const char* name;
    QRect layout; // in layout pixels, as the window's controls are laid out
};

const LaidOut kControls[] = {
    { "StaticText1", { 10, 10, 886, 30 } },
    { "imDraw", { 10, 56, 1000, 650 } },
    { "Label1", { 1032, 56, 67, 23 } },
    { "Label2", { 1032, 105, 129, 23 } },
    { "edX0", { 1172, 101, 60, 31 } },
    { "Label3", { 1264, 105, 128, 23 } },
    { "edY0", { 1404, 101, 60, 31 } },
    { "Label5", { 1032, 148, 103, 23 } },
    { "edD", { 1172, 144, 60, 31 } },
    { "Label4", { 1032, 192, 73, 23 } },
    { "edFractal", { 1032, 224, 560, 250 } },
    { "btDraw", { 1504, 675, 94, 31 } },
    { "btFit", { 1400, 675, 94, 31 } },
};

// The columns of `image` from the left that hold ink: a pixel darker than the background at
// the top left corner. 0 when there is none.
int InkWidth(const QImage& image)
{
    const int background = qGray(image.pixel(0, 0));
    int width = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = width; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < background - 24)
                width = x + 1;
    return width;
}

// `widget` as painted at `scale` device pixels to a logical one.
QImage Rendered(QWidget& widget, qreal scale)
{
    QImage image((QSizeF(widget.size()) * scale).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::white);
    widget.render(&image);
    return image;
}

// The brightest green between columns `from` and `to` (excluded) of row `y`.
int BrightestGreen(const QImage& image, int y, int from, int to)
{
    int brightest = 0;
    for (int x = from; x < to; ++x)
        brightest = std::max(brightest, qGreen(image.pixel(x, y)));
    return brightest;
}

// The device pixels a logical rectangle covers at `scale`: those whose centres lie inside it.
QRect DevicePixels(const QRect& logical, qreal scale)
{
    const QRectF exact(QPointF(logical.topLeft()) * scale, QSizeF(logical.size()) * scale);
    return { QPoint(qRound(exact.left()), qRound(exact.top())),
        QPoint(qRound(exact.right()) - 1, qRound(exact.bottom()) - 1) };
}

// The darkest grey among the `depth` outermost pixels of `pixels` at the middle of its left,
// top, right and bottom side, in that order.
std::array<int, 4> DarkestEdges(const QImage& image, const QRect& pixels, int depth)
{
    const QPoint middle = pixels.center();
    std::array<int, 4> darkest { 255, 255, 255, 255 };
    for (int inward = 0; inward < depth; ++inward) {
        const int greys[] = { qGray(image.pixel(pixels.left() + inward, middle.y())),
            qGray(image.pixel(middle.x(), pixels.top() + inward)),
            qGray(image.pixel(pixels.right() - inward, middle.y())),
            qGray(image.pixel(middle.x(), pixels.bottom() - inward)) };
        for (std::size_t side = 0; side < darkest.size(); ++side)
            darkest[side] = std::min(darkest[side], greys[side]);
    }
    return darkest;
}

} // namespace

class WindowScaleTest : public QObject {
    Q_OBJECT

private slots:
    void layoutToLogical_data();
    void layoutToLogical();
    void controlsOnLaidOutDevicePixels();
    void textsFitTheirControls_data();
    void textsFitTheirControls();
    void pictureKeepsItsSize();
    void areaShowsPictureWhole_data();
    void areaShowsPictureWhole();
    void onePixelLinesStayVisible_data();
    void onePixelLinesStayVisible();
};

// Each row renders a window of its own twice: a class of its own, so that CTest runs it beside
// the others.
class WindowFrameScaleTest : public QObject {
    Q_OBJECT

private slots:
    void framesShowOnEverySide_data();
    void framesShowOnEverySide();
};

void WindowScaleTest::layoutToLogical_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<int>("logical");
    const int rows[][2] = { { 0, 0 }, { 10, 8 }, { 13, 10 }, { 39, 31 }, { 56, 45 }, { 1032, 826 },
        { 1598, 1278 }, { 1600, 1280 }, { 713, 570 }, { 738, 590 }, { -3, -2 } };
    for (const auto& row : rows)
        QTest::addRow("%d", row[0]) << row[0] << row[1];
}

// Four fifths, to the nearest integer.
void WindowScaleTest::layoutToLogical()
{
    QFETCH(int, layout);
    QFETCH(int, logical);
    QCOMPARE(LayoutToLogical(layout), logical);
}

// At a scale of 1.25 every edge of a control lies on its laid-out device pixel or, where four
// fifths of it falls halfway, half a pixel from it; the drawing area lies exactly on its
// pixels, and the window is 1280 x 590 at a scale of 1.
void WindowScaleTest::controlsOnLaidOutDevicePixels()
{
    WindowUnderTest test;
    QCOMPARE(test.window->size(), QSize(1280, 590));
    QCOMPARE(test.window->imDraw->geometry(), QRect(8, 45, 800, 520));
    for (const LaidOut& control : kControls) {
        const auto* widget = test.window->findChild<QWidget*>(QString::fromLatin1(control.name));
        QVERIFY2(widget, control.name);
        const QRect logical = widget->geometry();
        const int layoutEdges[] = { control.layout.left(), control.layout.top(),
            control.layout.x() + control.layout.width(),
            control.layout.y() + control.layout.height() };
        const int logicalEdges[] = { logical.left(), logical.top(), logical.x() + logical.width(),
            logical.y() + logical.height() };
        for (int edge = 0; edge < 4; ++edge)
            QVERIFY2(std::abs(logicalEdges[edge] * 1.25 - layoutEdges[edge]) <= 0.5, control.name);
    }
}

void WindowScaleTest::textsFitTheirControls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qreal>("scale");
    for (const char* name :
        { "StaticText1", "Label1", "Label2", "Label3", "Label5", "Label4", "btDraw", "btFit" })
        for (const qreal scale : { 1.0, 1.25, 2.0 })
            QTest::addRow("%s at %g", name, scale) << QString::fromLatin1(name) << scale;
}

// The whole text, painted at the screen's scale by a control as wide as it needs, is no wider
// than the window's control: "L-System:" keeps its colon.
void WindowScaleTest::textsFitTheirControls()
{
    QFETCH(QString, name);
    QFETCH(qreal, scale);
    WindowUnderTest test;
    const auto* control = test.window->findChild<QWidget*>(name);
    QVERIFY(control);
    const auto* button = qobject_cast<const QPushButton*>(control);
    const QString text = button ? button->text() : qobject_cast<const QLabel*>(control)->text();
    QLabel unbounded(text);
    unbounded.setFont(control->font());
    unbounded.resize(control->width() * 3, control->height());
    const int inkWidth = InkWidth(Rendered(unbounded, scale));
    QVERIFY(inkWidth > 0);
    QVERIFY2(inkWidth <= static_cast<int>(control->width() * scale),
        qPrintable(QStringLiteral("%1 device pixels wide in %2")
                       .arg(inkWidth)
                       .arg(control->width() * scale)));
}

// The bitmap keeps 1000 x 650 pixels, its frame on its outermost ones, whatever the area's size.
void WindowScaleTest::pictureKeepsItsSize()
{
    WindowUnderTest test;
    const Bitmap& picture = test.window->imDraw->Picture();
    QCOMPARE(picture.Width(), 1000);
    QCOMPARE(picture.Height(), 650);
    QVERIFY(picture == ClearedPicture(kBlack));
    QCOMPARE(picture.Pixel(999, 649), kSilver);
    QCOMPARE(picture.Pixel(998, 648), kBlack);
}

void WindowScaleTest::areaShowsPictureWhole_data()
{
    QTest::addColumn<qreal>("scale");
    QTest::newRow("1") << 1.0;
    QTest::newRow("1.25") << 1.25;
    QTest::newRow("2") << 2.0;
}

// The area's device pixels show the picture scaled to them, as AreaAverage scales it; at a
// scale of 1.25 that is the picture itself.
void WindowScaleTest::areaShowsPictureWhole()
{
    QFETCH(qreal, scale);
    WindowUnderTest test;
    TfRamivex& window = *test.window;
    window.edFractal->SetLines(KochDefinition());
    window.btDrawClick();
    QImage shown = Rendered(*window.imDraw, scale);
    shown.setDevicePixelRatio(1);
    QCOMPARE(shown.size(), QSize(800, 520) * scale);
    const QImage expected = AreaAverage(window.imDraw->ShownImage(), shown.size());
    QCOMPARE(shown.convertToFormat(QImage::Format_RGB32), expected);
    if (scale == 1.25)
        QCOMPARE(expected, window.imDraw->ShownImage());
}

void WindowScaleTest::onePixelLinesStayVisible_data()
{
    QTest::addColumn<qreal>("scale");
    QTest::newRow("1") << 1.0;
    QTest::newRow("2") << 2.0;
}

// Vertical lime lines one pixel wide at every position modulo 5 (the period of four fifths):
// each one still shows clearly on the screen, none is dropped.
void WindowScaleTest::onePixelLinesStayVisible()
{
    QFETCH(qreal, scale);
    WindowUnderTest test;
    Bitmap& picture = test.window->imDraw->Picture();
    picture.SetPenColour(kLime);
    for (int x = 100; x < 150; x += 7)
        picture.Line({ x, 200 }, { x, 400 });
    test.window->imDraw->Refresh();
    const QImage shown = Rendered(*test.window->imDraw, scale);
    const int y = static_cast<int>(300 * 0.8 * scale);
    for (int x = 100; x < 150; x += 7) {
        const int from = static_cast<int>(std::floor(x * 0.8 * scale));
        const int to = static_cast<int>(std::ceil((x + 1) * 0.8 * scale));
        QVERIFY2(BrightestGreen(shown, y, from, to) >= 160, qPrintable(QString::number(x)));
    }
    QCOMPARE(
        BrightestGreen(shown, y, static_cast<int>(60 * scale), static_cast<int>(78 * scale)), 0);
}

void WindowFrameScaleTest::framesShowOnEverySide_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<bool>("exact"); // the frame keeps its colour: drawn on whole device pixels
    for (const char* name : { "edX0", "edY0", "edD", "edFractal", "btDraw", "btFit" })
        for (const qreal scale : { 1.0, 1.25, 2.0 })
            QTest::addRow("%s at %g", name, scale)
                << QString::fromLatin1(name) << scale << (std::strcmp(name, "edFractal") == 0);
}

// Every framed control shows its frame on all four sides at the screen's scale, also where its
// logical edges fall between device pixels (the definition box at 1.25 lies at 1032.5,
// 248.75); the definition box's frame there has the very colour it has at a scale of 1.
void WindowFrameScaleTest::framesShowOnEverySide()
{
    QFETCH(QString, name);
    QFETCH(qreal, scale);
    QFETCH(bool, exact);
    WindowUnderTest test;
    const auto* control = test.window->findChild<QWidget*>(name);
    QVERIFY(control);
    // Rendering lays out the menu bar and the client area first.
    const QImage shown = Rendered(*test.window, scale);
    const QRect logical(control->mapTo(test.window.get(), QPoint(0, 0)), control->size());
    const int background = qGray(shown.pixel(0, shown.height() - 1));
    const int depth = static_cast<int>(std::floor(scale)) + 1;
    const auto frame = DarkestEdges(shown, DevicePixels(logical, scale), depth);
    const auto atOne = DarkestEdges(Rendered(*test.window, 1.0), logical, depth);
    const char* sides[] = { "left", "top", "right", "bottom" };
    for (std::size_t side = 0; side < frame.size(); ++side) {
        QVERIFY2(frame[side] <= background - 40,
            qPrintable(QStringLiteral("%1 side: grey %2 on the window's %3")
                           .arg(QLatin1StringView(sides[side]))
                           .arg(frame[side])
                           .arg(background)));
        if (exact)
            QVERIFY2(frame[side] == atOne[side], sides[side]);
    }
}

} // namespace ramivex::testing

using ramivex::testing::WindowFrameScaleTest;
using ramivex::testing::WindowScaleTest;
RAMIVEX_REGISTER_TEST(WindowScaleTest);
RAMIVEX_REGISTER_TEST(WindowFrameScaleTest);

#include "window_scale_test.moc"

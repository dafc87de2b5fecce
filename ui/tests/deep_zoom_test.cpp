// Zoom without a floor in the window: the wheel zooms on past 10^12 into a drawing of 100
// iterations, the view anchored to ever deeper subtrees, and every view still shows lines;
// Nearest Line finds the curve at that depth; the view line of such a view is anchored and
// opens at the same view.

#include "engine/explore_anchor.h"
#include "ui/bitmap_view.h"
#include "ui/definition_box.h"
#include "ui/explore_controller.h"
#include "ui/explore_navigation.h"
#include "ui/tests/test_registry.h"
#include "ui/tests/window_test_support.h"

#include <QApplication>
#include <QImage>
#include <QLocale>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace ramivex::testing {

namespace {

constexpr int kWaitMs = 10000;

void SendWheel(BitmapView& area, QPointF at, int angle)
{
    QWheelEvent wheel(at, area.mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&area, &wheel);
}

void SendMouse(BitmapView& area, QEvent::Type type, QPointF at, Qt::MouseButton button,
    Qt::MouseButtons buttons)
{
    QMouseEvent mouse(type, at, area.mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&area, &mouse);
}

// Koch's curve at 100 iterations: 5e47 steps long, from its start at the left end.
QStringList DeepKoch()
{
    return { QStringLiteral("origin = (10,600)"), QStringLiteral("displacement = 1"),
        QStringLiteral("axiom = \"F\""), QStringLiteral("rules = {\"F\":\"F-F++F-F\"}"),
        QStringLiteral("iterations = 100"), QStringLiteral("angle = 60") };
}

// The pixels of `image` that are not of its corner's colour, the background's.
int Inked(const QImage& image)
{
    int inked = 0;
    const QRgb background = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            inked += image.pixel(x, y) != background;
    return inked;
}

} // namespace

class DeepZoomTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void wheelZoomsPastTheFloorAndKeepsDrawingLines();

private:
    void Settle();
    // The device point of the path's start in the view asked for.
    QPointF StartPoint() const;

    std::unique_ptr<WindowUnderTest> test_;
    ExploreController* explore_ = nullptr;
    BitmapView* area_ = nullptr;
};

void DeepZoomTest::init()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    test_ = std::make_unique<WindowUnderTest>();
    explore_ = test_->window->Explorer();
    area_ = test_->window->imDraw;
    test_->window->edFractal->SetLines(DeepKoch());
}

void DeepZoomTest::Settle()
{
    QTRY_VERIFY_WITH_TIMEOUT(!explore_->Drawing(), kWaitMs);
}

QPointF DeepZoomTest::StartPoint() const
{
    // The start lies at (0, 0) of the path; the anchors met here all start there too.
    const ExploreTarget target = explore_->Target();
    const ExploreView& view = *target.view;
    const double ratio = area_->devicePixelRatioF();
    return { static_cast<double>(-view.origin.x * view.scale) / ratio,
        static_cast<double>(-view.origin.y * view.scale) / ratio };
}

// Ten notches at a time about the path's start, which stays under the pointer: past 10^12
// the view is anchored, its anchor ever deeper and always starting at the path's start, and
// at 10^45 (where a step is a few pixels) the view still draws the curve's first steps.
void DeepZoomTest::wheelZoomsPastTheFloorAndKeepsDrawingLines()
{
    const QPointF centre(area_->width() / 2.0, area_->height() / 2.0);
    SendMouse(*area_, QEvent::MouseButtonDblClick, centre, Qt::LeftButton, Qt::LeftButton);
    SendMouse(*area_, QEvent::MouseButtonRelease, centre, Qt::LeftButton, Qt::NoButton);
    Settle();
    QVERIFY(explore_->Target().view);
    std::size_t deepest = 0;
    int views = 0;
    while (explore_->Zoom() < 1e45) {
        const QPointF at = StartPoint();
        const double before = explore_->Zoom();
        SendWheel(*area_, at, 1200);
        Settle();
        QVERIFY(explore_->Zoom() > before);
        // The start stays under the pointer, to within a pixel, at every depth.
        QVERIFY(std::abs(StartPoint().x() - at.x()) < 1);
        QVERIFY(std::abs(StartPoint().y() - at.y()) < 1);
        const ViewAnchor& anchor = explore_->Anchor();
        QCOMPARE(anchor.address.empty(), explore_->Zoom() <= static_cast<double>(kAnchorZoom));
        QVERIFY(std::all_of(anchor.address.begin(), anchor.address.end(),
            [](std::uint32_t index) { return index == 0; }));
        deepest = std::max(deepest, anchor.address.size());
        QVERIFY2(Inked(area_->ExploredImage()) > 100,
            qPrintable(QStringLiteral("no line at x%1").arg(explore_->Zoom())));
        ++views;
    }
    QVERIFY(views > 40);
    QVERIFY(deepest > 80);

    // Beside the curve, Nearest Line finds it again at that depth.
    explore_->PanBy(QPointF(0, -2000));
    Settle();
    QVERIFY(explore_->ShowsNoLine());
    explore_->CentreOnNearestLine();
    Settle();
    QVERIFY(!explore_->ShowsNoLine());
    QVERIFY(Inked(area_->ExploredImage()) > 100);

    // The view line is anchored, and opening it explores the same view.
    const std::optional<DefinitionView> line = explore_->LineOfView();
    QVERIFY(line);
    QCOMPARE(line->anchor, explore_->Anchor().address);
    QVERIFY(line->zoom > 1e45L);
    explore_->ShowLine(*line);
    Settle();
    QCOMPARE(explore_->Anchor().address, line->anchor);
    QCOMPARE(explore_->LineOfView(), line);
    QVERIFY(Inked(area_->ExploredImage()) > 100);
}

RAMIVEX_REGISTER_TEST(DeepZoomTest);

} // namespace ramivex::testing

#include "deep_zoom_test.moc"

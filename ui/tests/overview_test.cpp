// View > Overview: the whole drawing small in a corner while exploring, the view's frame
// marked, and clicks in it that move the view.

#include "engine/explore_view.h"
#include "ui/bitmap_view.h"
#include "ui/definition_box.h"
#include "ui/explore_controller.h"
#include "ui/explore_image.h"
#include "ui/menu_item.h"
#include "ui/tests/test_registry.h"
#include "ui/tests/window_test_support.h"

#include <QApplication>
#include <QLocale>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QTest>

#include <cmath>
#include <functional>
#include <vector>

namespace ramivex::testing {

namespace {

constexpr int kWaitMs = 10000;

void Click(BitmapView& area, QPointF device)
{
    const QPointF at = device / area.devicePixelRatioF();
    QMouseEvent press(QEvent::MouseButtonPress, at, area.mapToGlobal(at), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&area, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, area.mapToGlobal(at), Qt::LeftButton,
        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&area, &release);
}

} // namespace

class OverviewTest : public QObject {
    Q_OBJECT

private slots:
    void shownWhileExploringAndMovesTheView();
    void menuTurnsItOff();
    void crossCarriesTheZoom();
    void viewComesBeforeItsOverview();
};

// The designed picture shows none; exploring shows the whole view small, drawn as the area
// draws views; a click in it centres the view on the path point under the pointer.
void OverviewTest::shownWhileExploringAndMovesTheView()
{
    WindowUnderTest test;
    TfRamivex& window = *test.window;
    window.edFractal->SetLines(KochDefinition());
    window.btDrawClick();
    QVERIFY(window.imDraw->Overview().isNull());
    QVERIFY(window.imDraw->OverviewRect().isEmpty());

    ExploreController& explore = *window.Explorer();
    window.mViewWhole->Click();
    QTRY_VERIFY_WITH_TIMEOUT(!explore.Drawing(), kWaitMs);
    explore.ZoomBy(4);
    QTRY_VERIFY_WITH_TIMEOUT(!explore.Drawing(), kWaitMs);
    const QImage overview = window.imDraw->Overview();
    QVERIFY(!overview.isNull());
    const QSize area = window.imDraw->DeviceRect().size();
    QCOMPARE(overview.size(), QSize(area.width() / 5, area.height() / 5));
    QImage expected;
    QCOMPARE(DrawExploreImage(expected, explore.Target().job, explore.OverviewView()),
        DrawOutcome::Finished);
    QCOMPARE(overview, expected);

    const QRect inset = window.imDraw->OverviewRect();
    QVERIFY(QRect(QPoint(0, 0), area).contains(inset));
    const QPointF at(inset.left() + inset.width() * 0.25, inset.top() + inset.height() * 0.5);
    const ExploreView before = *explore.Target().view;
    Click(*window.imDraw, at);
    const ExploreView after = *explore.Target().view;
    QCOMPARE(after.scale, before.scale);
    const ExploreView& small = explore.OverviewView();
    const Coordinate x
        = small.origin.x + static_cast<Coordinate>(at.x() - inset.left()) / small.scale;
    const Coordinate y
        = small.origin.y + static_cast<Coordinate>(at.y() - inset.top()) / small.scale;
    QVERIFY(std::fabs(after.origin.x + after.width / (2 * after.scale) - x) * after.scale < 1e-6L);
    QVERIFY(std::fabs(after.origin.y + after.height / (2 * after.scale) - y) * after.scale < 1e-6L);
    QTRY_VERIFY_WITH_TIMEOUT(!explore.Drawing(), kWaitMs);

    window.mViewDesigned->Click();
    QVERIFY(window.imDraw->Overview().isNull());
}

void OverviewTest::menuTurnsItOff()
{
    WindowUnderTest test;
    TfRamivex& window = *test.window;
    window.edFractal->SetLines(KochDefinition());
    QVERIFY(window.mViewOverview->Checked());
    window.mViewWhole->Click();
    ExploreController& explore = *window.Explorer();
    QTRY_VERIFY_WITH_TIMEOUT(!explore.Drawing(), kWaitMs);
    QVERIFY(!window.imDraw->Overview().isNull());
    window.mViewOverview->Click();
    QVERIFY(!window.mViewOverview->Checked());
    QVERIFY(window.imDraw->Overview().isNull());
    window.mViewOverview->Click();
    QTRY_VERIFY_WITH_TIMEOUT(!explore.Drawing(), kWaitMs);
    QVERIFY(!window.imDraw->Overview().isNull());
}

// Where the frame is smaller than a pixel the cross carries the zoom, short and in the
// locale's numbers, beside it within the inset: to its right, or to its left near the right
// edge. A frame drawn as a rectangle carries none.
void OverviewTest::crossCarriesTheZoom()
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
    WindowUnderTest test;
    TfRamivex& window = *test.window;
    window.edFractal->SetLines(KochDefinition());
    ExploreController& explore = *window.Explorer();
    window.mViewWhole->Click();
    QTRY_VERIFY_WITH_TIMEOUT(!explore.Drawing(), kWaitMs);
    explore.ZoomBy(4);
    QTRY_VERIFY_WITH_TIMEOUT(!explore.Drawing(), kWaitMs);
    BitmapView& area = *window.imDraw;
    QVERIFY(!area.Overview().isNull());
    QVERIFY(area.OverviewZoomRect().isEmpty());

    explore.ZoomBy(375000);
    QTRY_VERIFY_WITH_TIMEOUT(!explore.Drawing(), kWaitMs);
    QCOMPARE(area.OverviewZoom(), QStringLiteral("\u00D71,5e6"));
    const QRect inset = area.OverviewRect();
    const QRect label = area.OverviewZoomRect();
    QVERIFY(!label.isEmpty());
    QVERIFY(inset.contains(label));
    // The cross is at the view's centre, on the path the overview shows.
    const auto crossX = [&] {
        const ExploreView& small = explore.OverviewView();
        const ExploreView view = *explore.Target().view;
        return inset.left()
            + static_cast<double>(
                (view.origin.x + view.width / (2 * view.scale) - small.origin.x) * small.scale);
    };
    QVERIFY(label.left() > crossX() + 4);
    // The figure is written there: light text on a dark box, over the lime drawing.
    const QImage painted = area.grab().toImage();
    int light = 0;
    for (int y = label.top(); y <= label.bottom(); ++y)
        for (int x = label.left(); x <= label.right(); ++x) {
            const QColor pixel = painted.pixelColor(x, y);
            light += pixel.red() > 150 && pixel.green() > 150 && pixel.blue() > 150 ? 1 : 0;
        }
    QVERIFY(light > 5);

    // Near the right edge of the inset the figure goes to the left of the cross.
    Click(area, QPointF(inset.right() - 2, inset.top() + inset.height() / 2.0));
    QTRY_VERIFY_WITH_TIMEOUT(!explore.Drawing(), kWaitMs);
    const QRect left = area.OverviewZoomRect();
    QVERIFY(!left.isEmpty());
    QVERIFY(inset.contains(left));
    QCOMPARE(area.OverviewZoom(), QStringLiteral("\u00D71,5e6"));
    QVERIFY(left.right() < crossX() - 4);
}

// The overview is drawn once the view asked for is shown, so that it never holds the view
// back: when the whole drawing is asked for, when exploring starts from the designed picture,
// and when the colours change, the view is shown without an overview and the overview of its
// drawing follows.
void OverviewTest::viewComesBeforeItsOverview()
{
    struct Row {
        const char* name;
        std::function<void(TfRamivex&)> action;
    };

    const Row rows[] = {
        { "whole drawing", [](TfRamivex& window) { window.mViewWhole->Click(); } },
        { "zoom from the designed picture",
            [](TfRamivex& window) {
                window.btDrawClick();
                window.Explorer()->ZoomBy(2);
            } },
        { "colours",
            [](TfRamivex& window) {
                window.mViewWhole->Click();
                QTRY_VERIFY_WITH_TIMEOUT(!window.Explorer()->Drawing(), kWaitMs);
                window.Explorer()->scheme = [] { return ColourScheme { kWhite, kBlack }; };
                window.Explorer()->Recolour();
            } },
    };
    for (const Row& row : rows) {
        qInfo("%s", row.name);
        WindowUnderTest test;
        TfRamivex& window = *test.window;
        window.edFractal->SetLines(KochDefinition());
        ExploreController& explore = *window.Explorer();
        std::vector<bool> overviewWithView;
        connect(&explore, &ExploreController::viewShown, &explore,
            [&] { overviewWithView.push_back(!window.imDraw->Overview().isNull()); });
        row.action(window);
        QTRY_VERIFY_WITH_TIMEOUT(!explore.Drawing(), kWaitMs);
        QVERIFY(!overviewWithView.empty());
        QVERIFY(!overviewWithView.back());
        QImage expected;
        QCOMPARE(DrawExploreImage(expected, explore.Target().job, explore.OverviewView()),
            DrawOutcome::Finished);
        QCOMPARE(window.imDraw->Overview(), expected);
    }
}

RAMIVEX_REGISTER_TEST(OverviewTest);

} // namespace ramivex::testing

#include "overview_test.moc"

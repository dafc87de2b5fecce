// Exploring the drawing in the drawing area: wheel, drag and double click, the View menu and
// its keys, the note, going back to the designed picture, a later view cancelling an earlier
// one, and Save Picture As while exploring.

#include "commands/draw_job.h"
#include "engine/explore_view.h"
#include "ui/bitmap_view.h"
#include "ui/definition_box.h"
#include "ui/explore_controller.h"
#include "ui/explore_image.h"
#include "ui/explore_navigation.h"
#include "ui/live_drawing.h"
#include "ui/menu_item.h"
#include "ui/tests/test_registry.h"
#include "ui/tests/window_test_support.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLocale>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <chrono>
#include <cmath>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace ramivex::testing {

namespace {

constexpr int kWaitMs = 10000;

// The path point under the device point `at` of `view`.
Vector2 PathPointAt(const ExploreView& view, QPointF at)
{
    return { view.origin.x + static_cast<Coordinate>(at.x()) / view.scale,
        view.origin.y + static_cast<Coordinate>(at.y()) / view.scale };
}

bool Near(Coordinate a, Coordinate b, Coordinate scale)
{
    return std::fabs(a - b) <= 1e-9L * std::max<Coordinate>(1, std::fabs(scale));
}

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

// The whole view of the window's current definition, worked out here.
ExploreView WholeOf(const FractalJob& job, QSize size)
{
    PathBox box;
    WholePathBox(job, box);
    return WholeView(box, size.width(), size.height());
}

bool SameView(const ExploreView& a, const ExploreView& b)
{
    return a.width == b.width && a.height == b.height && Near(a.origin.x, b.origin.x, a.origin.x)
        && Near(a.origin.y, b.origin.y, a.origin.y) && Near(a.scale, b.scale, a.scale);
}

QImage Opaque(const QImage& image)
{
    return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace

class ExploreTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void doubleClickShowsTheWholeDrawing();
    void wheelKeepsThePointUnderThePointer();
    void dragPans();
    void wheelOnTheDesignedPictureStartsFromIt();
    void blankAreaIgnoresWheelAndDrag();
    void viewMenu_data();
    void viewMenu();
    void ctrl0ShowsTheWholeDrawing();
    void zoomText_data();
    void zoomText();
    void shortZoomText_data();
    void shortZoomText();
    void noteSaysExploringAndTheZoom();
    void drawReturnsToTheDesignedPicture_data();
    void drawReturnsToTheDesignedPicture();
    void faultOfTheDefinitionShownAsDrawShowsIt();
    void laterViewCancelsAnEarlierOne();
    void longViewShowsProgress();
    void failedViewIsReported_data();
    void failedViewIsReported();
    void schemeChangeRedrawsTheView();
    void widthFromTheDefinitionRedrawsTheView();
    void typingKeepsTheView();
    void branchesAndHeadingAsDrawn();
    void savePictureWhileExploring_data();
    void savePictureWhileExploring();

private:
    // Starts the window with the Koch definition in the box, `drawn` with Draw.
    void Start(bool drawn);
    // Double-clicks the area and waits for the whole view.
    void ShowWhole();
    // Waits until no view is being drawn and the last one asked for is shown.
    void Settle();

    std::unique_ptr<WindowUnderTest> test_;
    TfRamivex* window_ = nullptr;
    ExploreController* explore_ = nullptr;
    BitmapView* area_ = nullptr;
};

void ExploreTest::init()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    test_.reset();
}

void ExploreTest::Start(bool drawn)
{
    test_ = std::make_unique<WindowUnderTest>();
    window_ = test_->window.get();
    explore_ = window_->Explorer();
    area_ = window_->imDraw;
    window_->edFractal->SetLines(KochDefinition());
    if (drawn)
        window_->btDrawClick();
}

void ExploreTest::Settle()
{
    QTRY_VERIFY_WITH_TIMEOUT(!explore_->Drawing(), kWaitMs);
}

void ExploreTest::ShowWhole()
{
    const QPointF centre(area_->width() / 2.0, area_->height() / 2.0);
    SendMouse(*area_, QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton);
    SendMouse(*area_, QEvent::MouseButtonRelease, centre, Qt::LeftButton, Qt::NoButton);
    SendMouse(*area_, QEvent::MouseButtonDblClick, centre, Qt::LeftButton, Qt::LeftButton);
    SendMouse(*area_, QEvent::MouseButtonRelease, centre, Qt::LeftButton, Qt::NoButton);
    Settle();
}

// The whole view is the box rule's, drawn smooth at the area's device size in the scheme.
void ExploreTest::doubleClickShowsTheWholeDrawing()
{
    Start(false);
    ShowWhole();
    QVERIFY(explore_->Exploring());
    const ExploreTarget target = explore_->Target();
    QCOMPARE(QSize(target.width, target.height), area_->DeviceRect().size());
    QVERIFY(target.view);
    QVERIFY(SameView(*target.view, WholeOf(target.job, area_->DeviceRect().size())));
    QCOMPARE(explore_->Zoom(), 1.0);

    QImage expected;
    QCOMPARE(DrawExploreImage(expected, target.job, *target.view), DrawOutcome::Finished);
    QCOMPARE(area_->ExploredImage(), expected);
    // Colored on black: lines start lime; smooth lines leave pixels between lime and black.
    QCOMPARE(target.job.drawColour, target.job.backColour);
    bool blended = false;
    for (int y = 0; y < expected.height() && !blended; ++y)
        for (int x = 0; x < expected.width() && !blended; ++x)
            blended = qGreen(expected.pixel(x, y)) > 0 && qGreen(expected.pixel(x, y)) < 255;
    QVERIFY(blended);
}

void ExploreTest::wheelKeepsThePointUnderThePointer()
{
    Start(false);
    ShowWhole();
    const ExploreView before = *explore_->Target().view;
    const QPointF pointer(123.5, 321.25);
    const QPointF device = area_->ToDevice(pointer);
    SendWheel(*area_, pointer, 120);
    SendWheel(*area_, pointer, 240);
    const ExploreView after = *explore_->Target().view;
    QVERIFY(Near(after.scale, before.scale * std::pow(kWheelNotchZoom, 3.0L), after.scale));
    const Vector2 was = PathPointAt(before, device);
    const Vector2 is = PathPointAt(after, device);
    QVERIFY(Near(is.x, was.x, 1e3L));
    QVERIFY(Near(is.y, was.y, 1e3L));
    Settle();
    QVERIFY(SameView(explore_->Target().view.value(), after));
    QVERIFY(std::fabs(explore_->Zoom() - std::pow(kWheelNotchZoom, 3.0)) < 1e-9);

    SendWheel(*area_, pointer, -360);
    QVERIFY(SameView(*explore_->Target().view, before));
}

void ExploreTest::dragPans()
{
    Start(false);
    ShowWhole();
    const ExploreView before = *explore_->Target().view;
    const QPointF from(100, 100);
    const QPointF to(160, 70);
    SendMouse(*area_, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    SendMouse(*area_, QEvent::MouseMove, QPointF(130, 90), Qt::NoButton, Qt::LeftButton);
    SendMouse(*area_, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    SendMouse(*area_, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    const ExploreView after = *explore_->Target().view;
    QCOMPARE(static_cast<double>(after.scale), static_cast<double>(before.scale));
    // The path point that was under the pointer where the drag began is under it at its end.
    const Vector2 grabbed = PathPointAt(before, area_->ToDevice(from));
    const Vector2 held = PathPointAt(after, area_->ToDevice(to));
    QVERIFY(Near(held.x, grabbed.x, 1e3L));
    QVERIFY(Near(held.y, grabbed.y, 1e3L));
    // A move without the button pressed pans nothing.
    SendMouse(*area_, QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
    QVERIFY(SameView(*explore_->Target().view, after));
    Settle();
}

// The first wheel over a designed picture zooms out of it: the path point under the pointer is
// where the designed picture shows it.
void ExploreTest::wheelOnTheDesignedPictureStartsFromIt()
{
    Start(true);
    QVERIFY(!explore_->Exploring());
    const QPointF pointer(300, 200);
    SendWheel(*area_, pointer, 120);
    QVERIFY(explore_->Exploring());
    const QSize size = area_->DeviceRect().size();
    const ExploreView designed = DesignedView(window_->DrawnPicture()->job, size.width(),
        size.height(), size.width() / static_cast<double>(window_->imDraw->Picture().Width()));
    const QPointF device = area_->ToDevice(pointer);
    const Vector2 was = PathPointAt(designed, device);
    const Vector2 is = PathPointAt(*explore_->Target().view, device);
    QVERIFY(Near(is.x, was.x, 1e3L));
    QVERIFY(Near(is.y, was.y, 1e3L));
    Settle();
    QVERIFY(explore_->ViewsShown() >= 1);
}

void ExploreTest::blankAreaIgnoresWheelAndDrag()
{
    Start(false);
    SendWheel(*area_, QPointF(50, 50), 120);
    SendMouse(*area_, QEvent::MouseButtonPress, QPointF(50, 50), Qt::LeftButton, Qt::LeftButton);
    SendMouse(*area_, QEvent::MouseMove, QPointF(90, 90), Qt::NoButton, Qt::LeftButton);
    window_->mViewZoomIn->Click();
    QVERIFY(!explore_->Exploring());
    QVERIFY(!area_->Explored());
    QVERIFY(test_->dialogs.calls.empty());
}

void ExploreTest::viewMenu_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("exploring");
    QTest::addColumn<double>("zoom");
    QTest::newRow("whole") << QStringLiteral("mViewWhole") << true << 1.0;
    QTest::newRow("zoom in") << QStringLiteral("mViewZoomIn") << true << 2.0;
    QTest::newRow("zoom out") << QStringLiteral("mViewZoomOut") << true << 0.5;
    QTest::newRow("designed") << QStringLiteral("mViewDesigned") << false << 0.0;
}

// Every item starting from the whole view; Back to the Designed Picture can be chosen only
// while exploring.
void ExploreTest::viewMenu()
{
    QFETCH(QString, item);
    QFETCH(bool, exploring);
    QFETCH(double, zoom);
    Start(true);
    QVERIFY(!window_->mViewDesigned->Enabled());
    window_->mViewWhole->Click();
    Settle();
    QVERIFY(window_->mViewDesigned->Enabled());
    QVERIFY(window_->mFractalSavePicture->Enabled());
    auto* action = window_->findChild<MenuItem*>(item);
    QVERIFY(action);
    QVERIFY(action->Enabled());
    action->Click();
    Settle();
    QCOMPARE(explore_->Exploring(), exploring);
    QCOMPARE(area_->Explored(), exploring);
    QCOMPARE(window_->mViewDesigned->Enabled(), exploring);
    if (exploring)
        QVERIFY(std::fabs(explore_->Zoom() - zoom) < 1e-9);
}

void ExploreTest::ctrl0ShowsTheWholeDrawing()
{
    Start(false);
    QVERIFY(test_->ShowActive());
    QTest::keyClick(window_, Qt::Key_0, Qt::ControlModifier);
    Settle();
    QVERIFY(explore_->Exploring());
    QCOMPARE(explore_->Zoom(), 1.0);
    QTest::keyClick(window_, Qt::Key_Plus, Qt::ControlModifier);
    QVERIFY(std::fabs(explore_->Zoom() - 2.0) < 1e-9);
    Settle();
}

void ExploreTest::zoomText_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    QTest::newRow("one") << 1.0 << english << QStringLiteral("\u00D71");
    QTest::newRow("wheel notch") << 1.25 << english << QStringLiteral("\u00D71.25");
    QTest::newRow("half") << 0.5 << english << QStringLiteral("\u00D70.5");
    QTest::newRow("rounded below ten") << 9.999 << english << QStringLiteral("\u00D710");
    QTest::newRow("grouped") << 1234.4 << english << QStringLiteral("\u00D71,234");
    QTest::newRow("german decimals") << 2.5 << german << QStringLiteral("\u00D72,5");
    QTest::newRow("german groups") << 1e6 << german << QStringLiteral("\u00D71.000.000");
    QTest::newRow("below the powers")
        << 9.9e14 << english << QStringLiteral("\u00D7990,000,000,000,000");
    QTest::newRow("anchored power")
        << 1.254e45 << english << QStringLiteral("\u00D71.25\u00B710^45");
    QTest::newRow("power rounded up")
        << 9.999e20 << german << QStringLiteral("\u00D71,00\u00B710^21");
}

void ExploreTest::zoomText()
{
    QFETCH(double, zoom);
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    QCOMPARE(ZoomText(zoom, locale), text);
}

void ExploreTest::shortZoomText_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    QTest::newRow("below ten thousand") << 652.4 << english << QStringLiteral("\u00D7652");
    QTest::newRow("grouped") << 9999.4 << english << QStringLiteral("\u00D79,999");
    QTest::newRow("ten thousand") << 9999.5 << english << QStringLiteral("\u00D71e4");
    QTest::newRow("one decimal") << 1.23e12 << english << QStringLiteral("\u00D71.2e12");
    QTest::newRow("rounded up a power") << 9.96e7 << english << QStringLiteral("\u00D71e8");
    QTest::newRow("german") << 1.26e12 << german << QStringLiteral("\u00D71,3e12");
    QTest::newRow("german whole") << 3e6 << german << QStringLiteral("\u00D73e6");
    QTest::newRow("german below") << 2.5 << german << QStringLiteral("\u00D72,5");
}

void ExploreTest::shortZoomText()
{
    QFETCH(double, zoom);
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    QCOMPARE(ShortZoomText(zoom, locale), text);
}

void ExploreTest::noteSaysExploringAndTheZoom()
{
    Start(true);
    QVERIFY(area_->Note().isEmpty());
    window_->mViewWhole->Click();
    Settle();
    QCOMPARE(area_->Note(),
        QStringLiteral("Exploring \u2014 \u00D71 \u2014 double-click: whole drawing, Draw: back to "
                       "the designed picture"));
    explore_->ZoomBy(1234);
    QCOMPARE(area_->Note(),
        QStringLiteral("Exploring \u2014 \u00D71,234 \u2014 double-click: whole drawing, Draw: "
                       "back to the designed picture"));
    Settle();
    window_->mViewDesigned->Click();
    QVERIFY(area_->Note().isEmpty());
}

void ExploreTest::drawReturnsToTheDesignedPicture_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("Draw") << QStringLiteral("btDraw");
    QTest::newRow("Back to the Designed Picture") << QStringLiteral("mViewDesigned");
}

// The designed picture's pixels are not touched by exploring.
void ExploreTest::drawReturnsToTheDesignedPicture()
{
    QFETCH(QString, command);
    Start(true);
    const Bitmap designed = area_->Picture();
    const QImage shown = area_->ShownImage();
    SendWheel(*area_, QPointF(200, 200), 120);
    window_->mViewWhole->Click();
    SendWheel(*area_, QPointF(250, 100), 480);
    if (command == QStringLiteral("btDraw"))
        window_->btDrawClick();
    else
        window_->mViewDesigned->Click();
    QVERIFY(!explore_->Exploring());
    QVERIFY(!explore_->Drawing());
    QVERIFY(!area_->Explored());
    QVERIFY(area_->Picture() == designed);
    QCOMPARE(area_->ShownImage(), shown);
    QVERIFY(!window_->mViewDesigned->Enabled());
    QVERIFY(window_->mFractalSavePicture->Enabled());
}

void ExploreTest::faultOfTheDefinitionShownAsDrawShowsIt()
{
    Start(false);
    window_->edFractal->SetLines({ QStringLiteral("axiom = \"F\""), QStringLiteral("rules = {") });
    window_->mViewWhole->Click();
    QVERIFY(!explore_->Exploring());
    const std::vector<DialogCall> messages = test_->dialogs.MessagesShown();
    QCOMPARE(messages.size(), std::size_t { 1 });
    QCOMPARE(messages[0].type, MessageType::Error);

    // New leaves exploring too.
    window_->edFractal->SetLines(KochDefinition());
    window_->mViewWhole->Click();
    QVERIFY(explore_->Exploring());
    window_->mFractalNewClick();
    QVERIFY(!explore_->Exploring());
    QVERIFY(!window_->mFractalSavePicture->Enabled());
}

// The first view is held on the worker until it is cancelled; the second is drawn and shown,
// the first never.
void ExploreTest::laterViewCancelsAnEarlierOne()
{
    Start(false);
    ShowWhole();
    std::atomic<int> views { 0 };
    std::atomic<bool> firstCancelled { false };
    explore_->beforeViewWork = [&](const TaskProgress& progress) {
        if (views.fetch_add(1) != 0)
            return;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!progress.CancelRequested() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        firstCancelled = progress.CancelRequested();
    };
    const std::uint64_t shown = explore_->ViewsShown();
    const std::uint64_t cancelled = explore_->ViewsCancelled();
    QSignalSpy spy(explore_, &ExploreController::viewShown);
    explore_->ZoomBy(2);
    QVERIFY(explore_->Drawing());
    const ExploreView second = PannedBy(*explore_->Target().view, QPointF(40, 0));
    explore_->PanBy(QPointF(40, 0));
    QVERIFY(spy.wait(kWaitMs));
    Settle();
    QVERIFY(firstCancelled);
    QCOMPARE(views.load(), 2);
    QCOMPARE(explore_->ViewsCancelled(), cancelled + 1);
    QCOMPARE(explore_->ViewsShown(), shown + 1);
    QCOMPARE(spy.count(), 1);
    QImage expected;
    QCOMPARE(DrawExploreImage(expected, explore_->Target().job, second), DrawOutcome::Finished);
    QCOMPARE(area_->ExploredImage(), expected);
    explore_->beforeViewWork = {};
}

// A view that takes long opens the progress dialog; its Cancel keeps the last picture.
void ExploreTest::longViewShowsProgress()
{
    Start(false);
    ShowWhole();
    const QImage before = area_->ExploredImage();
    explore_->progressDelayMs = 0;
    test_->dialogs.cancelAtUpdate = 1;
    explore_->beforeViewWork = [](const TaskProgress& progress) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!progress.CancelRequested() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    const std::uint64_t cancelled = explore_->ViewsCancelled();
    explore_->ZoomBy(2);
    Settle();
    QCOMPARE(explore_->ViewsCancelled(), cancelled + 1);
    QVERIFY(!test_->dialogs.progress.empty());
    const ProgressRecord& record = test_->dialogs.progress.back();
    QCOMPARE(record.caption, QStringLiteral("Explore"));
    QVERIFY(record.cancelled);
    QVERIFY(record.closed);
    QVERIFY(record.texts.back().startsWith(QStringLiteral("Drawing the view ...\n")));
    QCOMPARE(area_->ExploredImage(), before);
    QVERIFY(explore_->Exploring());
    explore_->beforeViewWork = {};
}

void ExploreTest::failedViewIsReported_data()
{
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("text");
    QTest::newRow("out of memory")
        << 0 << QStringLiteral("The view could not be drawn: not enough memory.");
    QTest::newRow("container too long")
        << 1 << QStringLiteral("The view could not be drawn: not enough memory.");
    // Under a limit of the address space the worker's stack is what cannot be had, as Draw
    // says too.
    QTest::newRow("no memory for the worker")
        << 2 << QStringLiteral("The view could not be drawn: not enough memory.");
    QTest::newRow("other failure")
        << 3 << QStringLiteral("The view could not be drawn: the worker failed.");
}

// A view whose work throws shows one error dialog and keeps the last picture.
void ExploreTest::failedViewIsReported()
{
    QFETCH(int, failure);
    QFETCH(QString, text);
    Start(false);
    ShowWhole();
    const QImage before = area_->ExploredImage();
    explore_->beforeViewWork = [failure](const TaskProgress&) {
        switch (failure) {
        case 0:
            throw std::bad_alloc();
        case 1:
            throw std::length_error("vector::reserve");
        case 2:
            throw std::system_error(
                std::make_error_code(std::errc::resource_unavailable_try_again));
        default:
            throw std::runtime_error("the worker failed");
        }
    };
    explore_->ZoomBy(2);
    Settle();
    const std::vector<DialogCall> messages = test_->dialogs.MessagesShown();
    QCOMPARE(messages.size(), std::size_t { 1 });
    QCOMPARE(messages[0].caption, QStringLiteral("Explore"));
    QCOMPARE(messages[0].text, text);
    QCOMPARE(messages[0].type, MessageType::Error);
    QCOMPARE(area_->ExploredImage(), before);
    explore_->beforeViewWork = {};
}

void ExploreTest::schemeChangeRedrawsTheView()
{
    Start(false);
    ShowWhole();
    QCOMPARE(area_->ExploredImage().pixel(0, 0), qRgb(0, 0, 0));
    window_->mOptionsDrawing1->Click();
    Settle();
    QCOMPARE(area_->ExploredImage().pixel(0, 0), qRgb(255, 255, 255));
}

// View > Thin (checked at the start) draws every line one pixel wide; View > Width from the
// Definition draws the view again with the width line's first width, zoomed with the view.
void ExploreTest::widthFromTheDefinitionRedrawsTheView()
{
    TemporaryCurrentDirectory folder;
    Start(false);
    QStringList lines = KochDefinition();
    lines.append(QStringLiteral("width = 5"));
    window_->edFractal->SetLines(lines);
    QVERIFY(window_->mViewThin->Checked());
    QVERIFY(!window_->mViewWidths->Checked());
    ShowWhole();
    const ExploreTarget target = explore_->Target();
    QCOMPARE(target.job.lineWidth, 5.0);
    QImage thin;
    QCOMPARE(DrawExploreImage(thin, target.job, *target.view), DrawOutcome::Finished);
    QCOMPARE(area_->ExploredImage(), thin);

    window_->mViewWidths->Click();
    Settle();
    QVERIFY(window_->mViewWidths->Checked());
    QVERIFY(!window_->mViewThin->Checked());
    QImage wide;
    QCOMPARE(
        DrawExploreImage(wide, target.job, *target.view, {}, nullptr, 5), DrawOutcome::Finished);
    QVERIFY(wide != thin);
    QCOMPARE(area_->ExploredImage(), wide);
    QCOMPARE(TargetLineWidth(explore_->Target()), 5.0);
    // Copy View gives the renderer the same width, and a saved view keeps it.
    window_->mViewCopy->Click();
    QVERIFY(QGuiApplication::clipboard()->text().contains(QStringLiteral(" --line-width 5 -o ")));
    test_->dialogs.fileAnswers.push_back(folder.FilePath(QStringLiteral("wide.svg")));
    test_->dialogs.filterAnswers.push_back(1);
    window_->mFractalSavePicture->Click();
    QVERIFY(ReadBytes(folder.FilePath(QStringLiteral("wide.svg"))).find("stroke-width=\"5\"")
        != std::string::npos);
    window_->mViewZoomIn->Click();
    Settle();
    QCOMPARE(TargetLineWidth(explore_->Target()), 5.0 * kMenuZoom);

    window_->mViewThin->Click();
    Settle();
    QVERIFY(window_->mViewThin->Checked());
    QCOMPARE(TargetLineWidth(explore_->Target()), 0.0);
}

// With Draw While Typing an edit keeps exploring in the same view and draws the new drawing.
void ExploreTest::typingKeepsTheView()
{
    Start(true);
    window_->mOptionsDrawWhileTyping->Click();
    window_->mViewWhole->Click();
    Settle();
    const ExploreView view = *explore_->Target().view;
    const QImage before = area_->ExploredImage();
    QSignalSpy drawn(window_->Live(), &LiveDrawing::drawn);
    QStringList lines = KochDefinition();
    lines.replaceInStrings(QStringLiteral("iterations = 3"), QStringLiteral("iterations = 5"));
    window_->edFractal->SetLines(lines);
    QVERIFY(drawn.wait(kWaitMs));
    Settle();
    QVERIFY(explore_->Exploring());
    QCOMPARE(explore_->Target().job.iterations, 5);
    QVERIFY(SameView(*explore_->Target().view, view));
    QVERIFY(area_->ExploredImage() != before);
    QImage expected;
    QCOMPARE(DrawExploreImage(expected, explore_->Target().job, view), DrawOutcome::Finished);
    QCOMPARE(area_->ExploredImage(), expected);
}

// A plant with branches and a heading line is explored as Draw draws it, and a new heading
// is a new drawing: its whole view gets its own box.
void ExploreTest::branchesAndHeadingAsDrawn()
{
    Start(false);
    window_->mOptionsAlphabetBranches->Click();
    const QStringList plant { QStringLiteral("origin = (499,578)"),
        QStringLiteral("displacement = 2"), QStringLiteral("axiom = \"X\""),
        QStringLiteral("rules = {\"X\":\"F[+X]F[-X]+X\","), QStringLiteral("\"F\":\"FF\"}"),
        QStringLiteral("iterations = 5"), QStringLiteral("angle = 20"),
        QStringLiteral("heading = 90") };
    window_->edFractal->SetLines(plant);
    ShowWhole();
    QVERIFY(explore_->Exploring());
    const ExploreTarget upright = explore_->Target();
    QCOMPARE(upright.job.heading, 90.0);
    QVERIFY(SameView(*upright.view, WholeOf(upright.job, area_->DeviceRect().size())));
    QImage expected;
    QCOMPARE(DrawExploreImage(expected, upright.job, *upright.view), DrawOutcome::Finished);
    QCOMPARE(area_->ExploredImage(), expected);

    QStringList turned = plant;
    turned.replaceInStrings(QStringLiteral("heading = 90"), QStringLiteral("heading = 0"));
    window_->edFractal->SetLines(turned);
    ShowWhole();
    const ExploreTarget lying = explore_->Target();
    QCOMPARE(lying.job.heading, 0.0);
    QVERIFY(SameView(*lying.view, WholeOf(lying.job, area_->DeviceRect().size())));
    QVERIFY(!SameView(*lying.view, *upright.view));
}

void ExploreTest::savePictureWhileExploring_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("written");
    QTest::newRow("png by extension")
        << QStringLiteral("view.png") << 2 << QStringLiteral("view.png");
    QTest::newRow("svg by filter") << QStringLiteral("view") << 1 << QStringLiteral("view.svg");
    QTest::newRow("pdf by filter") << QStringLiteral("view") << 2 << QStringLiteral("view.pdf");
    QTest::newRow("pdf by extension")
        << QStringLiteral("View.PDF") << 0 << QStringLiteral("View.PDF");
}

// The view asked for, at the drawing area's size; the designed picture's dialog keeps its
// two file types.
void ExploreTest::savePictureWhileExploring()
{
    QFETCH(QString, name);
    QFETCH(int, filter);
    QFETCH(QString, written);
    TemporaryCurrentDirectory folder;
    Start(true);
    window_->mViewWhole->Click();
    explore_->ZoomBy(3);
    Settle();
    test_->dialogs.fileAnswers.push_back(folder.FilePath(name));
    test_->dialogs.filterAnswers.push_back(filter);
    window_->mFractalSavePicture->Click();
    QCOMPARE(test_->dialogs.calls.size(), std::size_t { 1 });
    QCOMPARE(test_->dialogs.calls[0].request.filter,
        QStringLiteral("PNG image (*.png);;SVG image (*.svg);;PDF document (*.pdf)"));
    const std::string bytes = ReadBytes(folder.FilePath(written));
    const QString suffix = written.section(u'.', -1).toLower();
    if (suffix == QStringLiteral("png")) {
        const QImage saved = QImage::fromData(
            reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
        QCOMPARE(saved.size(), QSize(kDrawingWidth, kDrawingHeight));
    } else if (suffix == QStringLiteral("svg")) {
        QVERIFY(bytes.find("<svg") != std::string::npos);
    } else {
        QVERIFY(bytes.rfind("%PDF", 0) == 0);
    }
    QCOMPARE(QDir(folder.Path()).entryList(QDir::Files).size(), 1);

    window_->mViewDesigned->Click();
    window_->mFractalSavePicture->Click();
    QCOMPARE(test_->dialogs.calls.size(), std::size_t { 2 });
    // The designed picture's dialog offers PDF too.
    QCOMPARE(test_->dialogs.calls[1].request.filter,
        QStringLiteral("PNG image (*.png);;SVG image (*.svg);;PDF document (*.pdf)"));
}

RAMIVEX_REGISTER_TEST(ExploreTest);

namespace {

// The box of the pixels of `image` that differ from its top left one.
QRect InkBox(const QImage& image)
{
    const QRgb background = image.pixel(0, 0);
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

// Save Picture As while exploring at the screen's scale: CTest runs this class at the scales
// 1, 1.25 and 2 (QT_SCALE_FACTOR), where the area covers 800 x 520, 1000 x 650 and
// 1600 x 1040 device pixels.
class ExploreSaveScaleTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void savedAtTheDrawingAreasSize_data();
    void savedAtTheDrawingAreasSize();
};

void ExploreSaveScaleTest::init()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void ExploreSaveScaleTest::savedAtTheDrawingAreasSize_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QString>("name");
    QTest::newRow("whole view png") << 1.0 << QStringLiteral("view.png");
    QTest::newRow("zoomed view png") << 1.5 << QStringLiteral("view.png");
    QTest::newRow("zoomed view svg") << 3.0 << QStringLiteral("view.svg");
    QTest::newRow("zoomed view pdf") << 3.0 << QStringLiteral("view.pdf");
}

// A PNG of 1000 x 650 pixels showing what the area shows, scaled; SVG and PDF pages of
// 1000 x 650.
void ExploreSaveScaleTest::savedAtTheDrawingAreasSize()
{
    QFETCH(double, zoom);
    QFETCH(QString, name);
    TemporaryCurrentDirectory folder;
    WindowUnderTest test;
    TfRamivex& window = *test.window;
    ExploreController& explore = *window.Explorer();
    const QSize device = window.imDraw->DeviceRect().size();
    const qreal scale = window.imDraw->devicePixelRatioF();
    QCOMPARE(device, (QSizeF(800, 520) * scale).toSize());
    window.edFractal->SetLines(KochDefinition());
    window.mViewWhole->Click();
    QTRY_VERIFY_WITH_TIMEOUT(!explore.Drawing(), kWaitMs);
    if (zoom != 1.0) {
        explore.ZoomBy(zoom);
        QTRY_VERIFY_WITH_TIMEOUT(!explore.Drawing(), kWaitMs);
    }
    test.dialogs.fileAnswers.push_back(folder.FilePath(name));
    test.dialogs.filterAnswers.push_back(0);
    window.mFractalSavePicture->Click();
    const std::string bytes = ReadBytes(folder.FilePath(name));
    QVERIFY(!bytes.empty());
    if (name.endsWith(QStringLiteral(".svg"))) {
        QVERIFY(bytes.find("viewBox=\"0 0 1000 650\"") != std::string::npos);
        return;
    }
    if (name.endsWith(QStringLiteral(".pdf"))) {
        QVERIFY(QString::fromLatin1(bytes).contains(
            QRegularExpression(QStringLiteral("/MediaBox \\[ *0 0 1000 650 *\\]"))));
        return;
    }
    const QImage saved = Opaque(QImage::fromData(
        reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size())));
    QCOMPARE(saved.size(), QSize(kDrawingWidth, kDrawingHeight));
    const QImage shown = Opaque(window.imDraw->ExploredImage());
    QCOMPARE(shown.size(), device);
    // The ink lies where the area shows it, scaled, to within a pixel and a half.
    const QRect savedInk = InkBox(saved);
    const QRect shownInk = InkBox(shown);
    QVERIFY(!shownInk.isEmpty());
    const double factor = static_cast<double>(kDrawingWidth) / device.width();
    const double edges[][2] = { { static_cast<double>(savedInk.left()), shownInk.left() * factor },
        { static_cast<double>(savedInk.top()), shownInk.top() * factor },
        { savedInk.right() + 1.0, (shownInk.right() + 1) * factor },
        { savedInk.bottom() + 1.0, (shownInk.bottom() + 1) * factor } };
    for (const auto& edge : edges)
        QVERIFY2(std::fabs(edge[0] - edge[1]) <= 1.5,
            qPrintable(QStringLiteral("%1 against %2").arg(edge[0]).arg(edge[1])));
}

RAMIVEX_REGISTER_TEST(ExploreSaveScaleTest);

} // namespace ramivex::testing

#include "explore_test.moc"

// View > Grow and View > Draw On: playing in the drawing area to the end and holding it, the
// timeline, Space over the area, Escape and Draw.

#include "codec/testing/video_probe.h"
#include "ui/animation_player.h"
#include "ui/bitmap_view.h"
#include "ui/definition_box.h"
#include "ui/explore_controller.h"
#include "ui/layout_pixels.h"
#include "ui/tests/test_registry.h"
#include "ui/tests/window_test_support.h"

#include <QApplication>
#include <QImage>
#include <QLocale>
#include <QSlider>
#include <QTest>

#include <cstdlib>
#include <utility>
#include <vector>

namespace ramivex::testing {

namespace {

constexpr int kWaitMs = 20000;

class AnimationPlayerTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void growPlaysEveryGenerationAndHoldsTheLast();
    void drawOnStartsEmptyAndEndsWithTheWholeView();
    void spaceOverTheAreaPausesAndPlaysOn();
    void draggingTheTimelineShowsThatFrame();
    void theTimelineLiesUnderTheAreaBesideEveryControl();
    void escapeAndDrawEndThePlay();
    void saveAnimationWritesTheVideoOfThePlay();

private:
    void Start();

    std::unique_ptr<WindowUnderTest> test_;
    TfRamivex* window_ = nullptr;
    AnimationPlayer* player_ = nullptr;
    BitmapView* area_ = nullptr;
};

void AnimationPlayerTest::init()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    test_ = std::make_unique<WindowUnderTest>();
    window_ = test_->window.get();
    player_ = window_->Player();
    area_ = window_->imDraw;
    window_->edFractal->SetLines(KochDefinition());
}

// Whether the image shows any pixel of another colour than its first.
bool ShowsALine(const QImage& image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}

// Koch's snowflake at 3 iterations: 15 frames a generation, the last one held with the
// timeline at its end; the designed picture stays as it was.
void AnimationPlayerTest::growPlaysEveryGenerationAndHoldsTheLast()
{
    const QImage designed = area_->ShownImage();
    window_->mViewGrowClick();
    QVERIFY(player_->Active());
    QCOMPARE(player_->Frames(), 3 * AnimationPlayer::kGrowFrames + 1);
    QVERIFY(player_->Timeline()->isVisible() || !window_->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(player_->ShownFrame() >= 0, kWaitMs);
    QVERIFY(area_->Explored());
    const QImage first = area_->ExploredImage();
    QVERIFY(ShowsALine(first));
    QTRY_COMPARE_WITH_TIMEOUT(player_->ShownFrame(), player_->Frames() - 1, kWaitMs);
    QCOMPARE(player_->Timeline()->value(), player_->Frames() - 1);
    QVERIFY(area_->ExploredImage() != first);
    QTest::qWait(200);
    QCOMPARE(player_->ShownFrame(), player_->Frames() - 1);
    QVERIFY(player_->Active());
    QCOMPARE(area_->ShownImage(), designed);
}

void AnimationPlayerTest::drawOnStartsEmptyAndEndsWithTheWholeView()
{
    window_->mViewDrawOnClick();
    QCOMPARE(player_->Frames(), AnimationPlayer::kDrawOnFrames);
    player_->Seek(0);
    QTRY_COMPARE_WITH_TIMEOUT(player_->ShownFrame(), 0, kWaitMs);
    QVERIFY(!ShowsALine(area_->ExploredImage()));
    player_->Seek(player_->Frames() - 1);
    QTRY_COMPARE_WITH_TIMEOUT(player_->ShownFrame(), player_->Frames() - 1, kWaitMs);
    QVERIFY(ShowsALine(area_->ExploredImage()));
}

void AnimationPlayerTest::spaceOverTheAreaPausesAndPlaysOn()
{
    window_->mViewDrawOnClick();
    QTRY_VERIFY_WITH_TIMEOUT(player_->ShownFrame() >= 1, kWaitMs);
    // Elsewhere Space is a key for the box that has the focus.
    QTest::keyClick(
        QApplication::focusWidget() ? QApplication::focusWidget() : window_, Qt::Key_Space);
    QVERIFY(!player_->Paused());
    area_->setAttribute(Qt::WA_UnderMouse, true);
    QTest::keyClick(window_, Qt::Key_Space);
    QVERIFY(player_->Paused());
    QTest::qWait(300);
    const int held = player_->ShownFrame();
    QTest::qWait(300);
    QCOMPARE(player_->ShownFrame(), held);
    QTest::keyClick(window_, Qt::Key_Space);
    QVERIFY(!player_->Paused());
    QTRY_VERIFY_WITH_TIMEOUT(player_->ShownFrame() > held, kWaitMs);
}

void AnimationPlayerTest::draggingTheTimelineShowsThatFrame()
{
    window_->mViewGrowClick();
    QSlider* timeline = player_->Timeline();
    timeline->setSliderDown(true);
    timeline->setSliderPosition(20);
    timeline->setSliderDown(false);
    QVERIFY(player_->Paused());
    QTRY_COMPARE_WITH_TIMEOUT(player_->ShownFrame(), 20, kWaitMs);
    QTest::qWait(200);
    QCOMPARE(player_->ShownFrame(), 20);
    QCOMPARE(timeline->value(), 20);
}

// While playing, the timeline lies under the drawing area within the window, and covers
// neither the area nor any other control, whose places stay as they were.
void AnimationPlayerTest::theTimelineLiesUnderTheAreaBesideEveryControl()
{
    QWidget* client = area_->parentWidget();
    std::vector<std::pair<QWidget*, QRect>> before;
    for (QWidget* child : client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child != player_->Timeline())
            before.emplace_back(child, child->geometry());
    window_->mViewGrowClick();
    QSlider* timeline = player_->Timeline();
    QCOMPARE(timeline->parentWidget(), client);
    QVERIFY(!timeline->isHidden());
    const QRect bar = timeline->geometry();
    QCOMPARE(bar.left(), area_->geometry().left());
    QCOMPARE(bar.width(), area_->geometry().width());
    QCOMPARE(bar.top(), area_->geometry().bottom() + 1);
    QVERIFY(bar.height() >= 4);
    QVERIFY(bar.bottom() < LayoutToLogical(TfRamivex::kClientHeight));
    for (const auto& [child, bounds] : before) {
        QCOMPARE(child->geometry(), bounds);
        if (!child->isHidden())
            QVERIFY2(!bounds.intersects(bar), qPrintable(child->objectName()));
    }
    // A click on the groove goes to that frame.
    QTest::mouseClick(timeline, Qt::LeftButton, {}, QPoint(bar.width() / 2, bar.height() / 2));
    QVERIFY(player_->Paused());
    QTRY_VERIFY_WITH_TIMEOUT(std::abs(player_->ShownFrame() - player_->Frames() / 2) <= 1, kWaitMs);
}

void AnimationPlayerTest::escapeAndDrawEndThePlay()
{
    window_->mViewGrowClick();
    QTRY_VERIFY_WITH_TIMEOUT(player_->ShownFrame() >= 0, kWaitMs);
    QTest::keyClick(window_, Qt::Key_Escape);
    QVERIFY(!player_->Active());
    QVERIFY(!area_->Explored());
    QVERIFY(!player_->Timeline()->isVisible());

    window_->mViewDrawOnClick();
    QVERIFY(player_->Active());
    window_->btDrawClick();
    QVERIFY(!player_->Active());
    QVERIFY(!area_->Explored());
}

// The dialog proposes a WebM video; the type chosen gives the extension, and the video holds
// the frames of the play at the drawing area's size and the player's rate.
void AnimationPlayerTest::saveAnimationWritesTheVideoOfThePlay()
{
    TemporaryCurrentDirectory folder;
    window_->mViewDrawOnClick();
    test_->dialogs.fileAnswers.push_back(folder.FilePath(QStringLiteral("koch")));
    test_->dialogs.filterAnswers.push_back(2);
    window_->mViewSaveAnimationClick();
    QCOMPARE(test_->dialogs.calls.size(), std::size_t { 1 });
    const FileDialogRequest& request = test_->dialogs.calls[0].request;
    QCOMPARE(request.title, QStringLiteral("Save animation as"));
    QCOMPARE(request.fileName, QStringLiteral("fractal.webm"));
    QCOMPARE(request.filter,
        QStringLiteral("WebM video (*.webm);;MP4 video (*.mp4);;GIF image (*.gif);;Animated PNG "
                       "image (*.apng)"));
    const ProbedVideo video = ProbeVideo(folder.FilePath(QStringLiteral("koch.gif")).toStdString());
    QCOMPARE(video.error, std::string());
    QCOMPARE(video.codec, std::string("gif"));
    QCOMPARE(video.frames, AnimationPlayer::kDrawOnFrames);
    QCOMPARE(QSize(video.width, video.height), QSize(kDrawingWidth, kDrawingHeight));
    QVERIFY(player_->Active());
}

} // namespace

RAMIVEX_REGISTER_TEST(AnimationPlayerTest);

} // namespace ramivex::testing

#include "animation_player_test.moc"

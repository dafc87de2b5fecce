// View > Colours and View > Background of Saved Pictures: the view drawn again in the colours
// chosen, the saved picture on the background chosen, and the renderer's command line that
// Copy View gives.

#include "engine/explore_view.h"
#include "ui/bitmap_view.h"
#include "ui/definition_box.h"
#include "ui/explore_controller.h"
#include "ui/explore_image.h"
#include "ui/menu_item.h"
#include "ui/tests/test_registry.h"
#include "ui/tests/window_test_support.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLocale>
#include <QTest>

namespace ramivex::testing {

namespace {

constexpr int kWaitMs = 10000;

} // namespace

class ViewColoursTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void coloursRedrawTheView();
    void cancelledColourChangesNothing();
    void savedPictureTakesTheBackground();
};

void ViewColoursTest::init()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

// Each choice draws the view again as DrawExploreImage draws it in those colours; the
// scheme's colours come back with From the Scheme.
void ViewColoursTest::coloursRedrawTheView()
{
    WindowUnderTest test;
    TfRamivex& window = *test.window;
    ExploreController& explore = *window.Explorer();
    window.edFractal->SetLines(KochDefinition());
    window.mViewWhole->Click();
    QTRY_VERIFY_WITH_TIMEOUT(!explore.Drawing(), kWaitMs);
    const QImage scheme = window.imDraw->ExploredImage();
    const ExploreView view = *explore.Target().view;
    test.dialogs.colourAnswers.push_back(0xFF0000); // blue
    const auto expectDrawnIn = [&](const ViewColours& colours) {
        QTRY_VERIFY_WITH_TIMEOUT(!explore.Drawing(), kWaitMs);
        QVERIFY(explore.Target().colours == colours);
        QImage expected;
        QCOMPARE(DrawExploreImage(expected, explore.Target().job, view, {}, nullptr, 0, colours),
            DrawOutcome::Finished);
        QCOMPARE(window.imDraw->ExploredImage(), expected);
    };
    window.mViewColoursPath->Click();
    QVERIFY(window.mViewColoursPath->Checked() && !window.mViewColoursScheme->Checked());
    expectDrawnIn({ .by = LineColours::Path });
    QVERIFY(window.imDraw->ExploredImage() != scheme);
    window.mViewPaletteRainbow->Click();
    window.mViewCyclesItems[2]->Click(); // 3
    expectDrawnIn({ .by = LineColours::Path, .palette = PaletteName::Rainbow, .cycles = 3 });
    window.mViewPaletteFade->Click();
    window.mViewColoursDepth->Click();
    QVERIFY(window.mViewPaletteFade->Checked() && window.mViewCyclesItems[2]->Checked());
    expectDrawnIn({ .by = LineColours::Depth,
        .palette = PaletteName::Fade,
        .cycles = 3,
        .fadeTo = 0xFF0000 });
    window.mViewColoursScheme->Click();
    QTRY_VERIFY_WITH_TIMEOUT(!explore.Drawing(), kWaitMs);
    QCOMPARE(window.imDraw->ExploredImage(), scheme);
}

// A colour chooser that is cancelled keeps the palette and background as they were.
void ViewColoursTest::cancelledColourChangesNothing()
{
    WindowUnderTest test;
    TfRamivex& window = *test.window;
    window.mViewPaletteFade->Click();
    QVERIFY(window.mViewPaletteViridis->Checked());
    QVERIFY(!window.mViewPaletteFade->Checked());
    window.mViewBackgroundColour->Click();
    QVERIFY(window.mViewBackgroundScheme->Checked());
    QVERIFY(!window.mViewBackgroundColour->Checked());
}

// Save Picture As draws the view on the background chosen: none gives a transparent PNG,
// a colour fills it; Copy View names the same options for the renderer.
void ViewColoursTest::savedPictureTakesTheBackground()
{
    TemporaryCurrentDirectory folder;
    WindowUnderTest test;
    TfRamivex& window = *test.window;
    ExploreController& explore = *window.Explorer();
    window.edFractal->SetLines(KochDefinition());
    window.mViewWhole->Click();
    QTRY_VERIFY_WITH_TIMEOUT(!explore.Drawing(), kWaitMs);
    const auto saved = [&](const QString& name) {
        test.dialogs.fileAnswers.push_back(folder.FilePath(name));
        test.dialogs.filterAnswers.push_back(0);
        window.mFractalSavePicture->Click();
        const std::string bytes = ReadBytes(folder.FilePath(name));
        return QImage::fromData(
            reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
    };
    QCOMPARE(qAlpha(saved(QStringLiteral("scheme.png")).pixel(0, 0)), 255);
    window.mViewBackgroundNone->Click();
    QVERIFY(window.mViewBackgroundNone->Checked());
    const QImage transparent = saved(QStringLiteral("none.png"));
    QVERIFY(transparent.hasAlphaChannel());
    QCOMPARE(transparent.pixel(0, 0), qRgba(0, 0, 0, 0));
    test.dialogs.colourAnswers.push_back(0x3366FF); // #ff6633
    window.mViewBackgroundColour->Click();
    QCOMPARE(saved(QStringLiteral("chosen.png")).pixel(0, 0), qRgb(0xFF, 0x66, 0x33));
    window.mViewColoursPath->Click();
    window.mViewPaletteRainbow->Click();
    window.mViewCyclesItems[1]->Click(); // 2
    QTRY_VERIFY_WITH_TIMEOUT(!explore.Drawing(), kWaitMs);
    window.mViewCopy->Click();
    QCOMPARE(QGuiApplication::clipboard()->text(),
        QStringLiteral("ramivex-render --zoom 1 --center 0.5,0.5 --colours path --palette "
                       "rainbow:2 --background '#ff6633' -o fractal.png fractal.rvl"));
}

RAMIVEX_REGISTER_TEST(ViewColoursTest);

} // namespace ramivex::testing

#include "view_colours_test.moc"

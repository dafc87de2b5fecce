// The view in the definition file: Open explores a saved view, Save As keeps the view explored,
// Save Picture As writes what the renderer writes for the view line, and View > Copy View
// copies the renderer's command line.

#include "cli/render_command.h"
#include "engine/definition_reader.h"
#include "engine/explore_view.h"
#include "ui/definition_box.h"
#include "ui/explore_controller.h"
#include "ui/menu_item.h"
#include "ui/tests/test_registry.h"
#include "ui/tests/window_test_support.h"
#include "ui/ui_text.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLocale>
#include <QTest>

#include <cmath>
#include <sstream>

namespace ramivex::testing {

namespace {

constexpr int kWaitMs = 10000;

const QStringList kKoch
    = { QStringLiteral("axiom = \"F\""), QStringLiteral("rules = {\"F\":\"F-F++F-F\"}"),
          QStringLiteral("iterations = 6"), QStringLiteral("angle = 60") };

// The view at x10^12 centred on the start of the path, where its first line begins.
DefinitionView StartView()
{
    const FractalDefinition read = ReadDefinition(ToUtf8(kKoch), AlphabetOptions {}, ".");
    FractalJob job;
    job.axiom = read.axiom;
    job.rules = read.rules;
    job.iterations = read.iterations;
    job.angle = read.angle;
    PathBox box;
    WholePathBox(job, box);
    const ExploreView whole = WholeView(box, kDrawingWidth, kDrawingHeight);
    return { 1e12L, -whole.origin.x * whole.scale / kDrawingWidth,
        -whole.origin.y * whole.scale / kDrawingHeight };
}

} // namespace

class ViewLineTest : public QObject {
    Q_OBJECT

private slots:

    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void openedViewSavesTheRenderersPicture_data();
    void openedViewSavesTheRenderersPicture();
    void saveAsKeepsTheViewExplored();
    void copyViewCopiesTheRenderersCommandLine();
    void openedPictureRestoresTheDefinitionAndView();
    void pictureFromElsewhereIsRefused();
};

void ViewLineTest::openedViewSavesTheRenderersPicture_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<double>("zoom");
    QTest::newRow("x10^12") << (QStringList(kKoch) << FromUtf8(ViewLineText(StartView()))) << 1e12;
    // Koch at 100 iterations at 10^45, anchored 94 levels down.
    QString anchor = QStringLiteral("0");
    for (int level = 0; level < 94; ++level)
        anchor += QStringLiteral(".%1").arg("0257"[level * 3 % 4] - '0');
    QTest::newRow("anchored x10^45") << QStringList { QStringLiteral("axiom = \"F\""),
        QStringLiteral("rules = {\"F\":\"F-F++F-F\"}"), QStringLiteral("iterations = 100"),
        QStringLiteral("angle = 60"),
        QStringLiteral("view = zoom 1e+45 center 1e-46,-2e-46 anchor ") + anchor }
                                     << 1e45;
}

// The goal of the view line: a view at x10^12, and an anchored one at x10^45, reopen to the
// same PNG bytes from the renderer and from the window's Save Picture As.
void ViewLineTest::openedViewSavesTheRenderersPicture()
{
    QFETCH(QStringList, lines);
    QFETCH(double, zoom);
    TemporaryCurrentDirectory folder;
    const std::optional<DefinitionView> view
        = ReadDefinition(ToUtf8(lines), AlphabetOptions {}, ".").view;
    QVERIFY(view);
    const QString path = folder.FilePath(QStringLiteral("deep.rvl"));
    QVERIFY(WriteBytes(path, CrLfFile(lines)));

    std::ostringstream out;
    std::ostringstream err;
    const QString rendered = folder.FilePath(QStringLiteral("rendered.png"));
    QCOMPARE(RunRenderer({ "-o", ToUtf8(rendered), ToUtf8(path) }, out, err), 0);
    QCOMPARE(err.str(), std::string());

    WindowUnderTest test;
    TfRamivex& window = *test.window;
    test.dialogs.fileAnswers.push_back(path);
    window.mFractalOpen->Click();
    ExploreController& explore = *window.Explorer();
    QVERIFY(explore.Exploring());
    QTRY_VERIFY_WITH_TIMEOUT(!explore.Drawing(), kWaitMs);
    QVERIFY(std::fabs(explore.Zoom() / zoom - 1) < 1e-12);
    QCOMPARE(explore.LineOfView(), view);
    QCOMPARE(explore.Anchor().address, view->anchor);

    const QString saved = folder.FilePath(QStringLiteral("saved.png"));
    test.dialogs.fileAnswers.push_back(saved);
    test.dialogs.filterAnswers.push_back(0);
    window.mFractalSavePicture->Click();
    const std::string bytes = ReadBytes(saved);
    QVERIFY(bytes.size() > 100);
    QVERIFY(bytes == ReadBytes(rendered));
}

// While exploring, the file gets the view line of the view shown, which opens again at that
// view; the box keeps its text. The designed picture saves the text as it is.
void ViewLineTest::saveAsKeepsTheViewExplored()
{
    TemporaryCurrentDirectory folder;
    WindowUnderTest test;
    TfRamivex& window = *test.window;
    window.edFractal->SetLines(kKoch);
    window.btDrawClick();
    const QString plain = folder.FilePath(QStringLiteral("plain.rvl"));
    test.dialogs.fileAnswers.push_back(plain);
    window.mFractalSaveAs->Click();
    QCOMPARE(ReadBytes(plain), CrLfFile(kKoch));

    window.mViewWhole->Click();
    ExploreController& explore = *window.Explorer();
    QTRY_VERIFY_WITH_TIMEOUT(!explore.Drawing(), kWaitMs);
    explore.ZoomBy(8);
    QTRY_VERIFY_WITH_TIMEOUT(!explore.Drawing(), kWaitMs);
    const ExploreView explored = *explore.Target().view;
    const std::optional<DefinitionView> line = explore.LineOfView();
    QVERIFY(line);
    QVERIFY(std::fabs(static_cast<double>(line->zoom) - 8) < 1e-9);

    const QString kept = folder.FilePath(QStringLiteral("kept.rvl"));
    test.dialogs.fileAnswers.push_back(kept);
    window.mFractalSaveAs->Click();
    QCOMPARE(window.edFractal->Lines(), kKoch);
    QCOMPARE(ReadBytes(kept), CrLfFile(QStringList(kKoch) << FromUtf8(ViewLineText(*line))));

    window.mViewDesigned->Click();
    test.dialogs.fileAnswers.push_back(kept);
    window.mFractalOpen->Click();
    QVERIFY(explore.Exploring());
    QTRY_VERIFY_WITH_TIMEOUT(!explore.Drawing(), kWaitMs);
    const ExploreView reopened = *explore.Target().view;
    // The same view to a millionth of a pixel.
    const auto near
        = [&](Coordinate a, Coordinate b) { return std::fabs(a - b) * explored.scale < 1e-6L; };
    QVERIFY(near(reopened.origin.x, explored.origin.x));
    QVERIFY(near(reopened.origin.y, explored.origin.y));
    QVERIFY(std::fabs(reopened.scale / explored.scale - 1) < 1e-15L);
}

void ViewLineTest::copyViewCopiesTheRenderersCommandLine()
{
    WindowUnderTest test;
    TfRamivex& window = *test.window;
    window.edFractal->SetLines(kKoch);
    QVERIFY(!window.mViewCopy->Enabled());
    window.mViewWhole->Click();
    ExploreController& explore = *window.Explorer();
    QTRY_VERIFY_WITH_TIMEOUT(!explore.Drawing(), kWaitMs);
    QVERIFY(window.mViewCopy->Enabled());
    window.mViewCopy->Click();
    QCOMPARE(QGuiApplication::clipboard()->text(),
        QStringLiteral("ramivex-render --zoom 1 --center 0.5,0.5 -o fractal.png fractal.rvl"));
}

// A PNG image that the renderer wrote of a view opens as its definition, at its view.
void ViewLineTest::openedPictureRestoresTheDefinitionAndView()
{
    TemporaryCurrentDirectory folder;
    QStringList lines = kKoch;
    lines << FromUtf8(ViewLineText(StartView()));
    const QString path = folder.FilePath(QStringLiteral("deep.rvl"));
    QVERIFY(WriteBytes(path, CrLfFile(lines)));
    const QString picture = folder.FilePath(QStringLiteral("deep.png"));
    std::ostringstream out;
    std::ostringstream err;
    QCOMPARE(RunRenderer({ "-o", ToUtf8(picture), ToUtf8(path) }, out, err), 0);

    WindowUnderTest test;
    TfRamivex& window = *test.window;
    test.dialogs.fileAnswers.push_back(picture);
    window.mFractalOpen->Click();
    QVERIFY(test.dialogs.MessagesShown().empty());
    QCOMPARE(window.edFractal->Lines(), lines);
    ExploreController& explore = *window.Explorer();
    QVERIFY(explore.Exploring());
    QTRY_VERIFY_WITH_TIMEOUT(!explore.Drawing(), kWaitMs);
    QCOMPARE(explore.LineOfView(), StartView());
}

void ViewLineTest::pictureFromElsewhereIsRefused()
{
    TemporaryCurrentDirectory folder;
    const QString picture = folder.FilePath(QStringLiteral("photo.svg"));
    QVERIFY(WriteBytes(picture, "<svg xmlns=\"http://www.w3.org/2000/svg\"/>\n"));
    WindowUnderTest test;
    TfRamivex& window = *test.window;
    window.edFractal->SetLines(kKoch);
    test.dialogs.fileAnswers.push_back(picture);
    window.mFractalOpen->Click();
    const std::vector<DialogCall> shown = test.dialogs.MessagesShown();
    QCOMPARE(shown.size(), std::size_t { 1 });
    QCOMPARE(shown[0].text,
        QStringLiteral("The picture \"%1\" holds no definition: only pictures that Ramivex "
                       "wrote can be opened.")
            .arg(picture));
}

RAMIVEX_REGISTER_TEST(ViewLineTest);

} // namespace ramivex::testing

#include "view_line_test.moc"

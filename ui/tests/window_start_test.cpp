// The window as created: its controls and menu, the state after FormCreate, the command-line
// file, New and Exit.

#include "ui/bitmap_view.h"
#include "ui/definition_box.h"
#include "ui/layout_pixels.h"
#include "ui/menu_item.h"
#include "ui/number_box.h"
#include "ui/tests/test_registry.h"
#include "ui/tests/window_test_support.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

namespace ramivex::testing {

using namespace Qt::StringLiterals;

namespace {

// The menu as text: one line per item with its name, caption, check mark and enabled state,
// submenus indented.
QString MenuOutline(const QList<QAction*>& actions, int depth = 0)
{
    QString outline;
    for (const QAction* action : actions) {
        outline += QString(depth * 2, u' ') + action->objectName() + u' ' + action->text();
        if (action->isSeparator())
            outline += QStringLiteral(" <separator>");
        if (!action->shortcut().isEmpty())
            outline += QStringLiteral(" <shortcut>");
        if (action->isChecked())
            outline += QStringLiteral(" [x]");
        if (!action->isEnabled())
            outline += QStringLiteral(" (disabled)");
        outline += u'\n';
        if (action->menu())
            outline += MenuOutline(action->menu()->actions(), depth + 1);
    }
    return outline;
}

const char* const kInitialMenu
    = "mFractal Fractal\n"
      "  mFractalNew New\n"
      "  mFractalOpen Open ...\n"
      "  mFractalSaveAs Save As ...\n"
      "  mFractalSavePicture Save Picture As ... (disabled)\n"
      "  mFractalExit Exit\n"
      "mOptions Options\n"
      "  mOptionsAlphabet Alphabet\n"
      "    mOptionsAlphabetSwapTurn Use - to turn right, + to turn left\n"
      "    mOptionsAlphabetChangeMove Use f to move without drawing\n"
      "    mOptionsAlphabetColors Enable alphabet color codes [x]\n"
      "    mOptionsAlphabetBranches Enable branches [ ]\n"
      "    mOptionsAlphabetLetters Enable all letters\n"
      "  mOptionsDrawing Drawing\n"
      "    mOptionsDrawing1 Black on white\n"
      "    mOptionsDrawing2 White on black\n"
      "    mOptionsDrawing3 Green on black\n"
      "    mOptionsDrawing4 Colored on black [x]\n"
      "    mOptionsDrawingFit Fit to Drawing Area\n"
      "  mOptionsDrawWhileTyping Draw While Typing\n"
      "mView View\n"
      "  mViewWhole Whole Drawing <shortcut>\n"
      "  mViewZoomIn Zoom In <shortcut>\n"
      "  mViewZoomOut Zoom Out <shortcut>\n"
      "  mViewNearest Nearest Line <shortcut>\n"
      "  mViewOverview Overview [x]\n"
      "  mViewDesigned Back to the Designed Picture (disabled)\n"
      "  mViewCopy Copy View (disabled)\n"
      "  mViewGrow Grow\n"
      "  mViewDrawOn Draw On\n"
      "  mViewSaveAnimation Save Animation As ...\n"
      "  mViewSamples Samples ...\n"
      "  mViewThin Thin [x]\n"
      "  mViewWidths Width from the Definition\n"
      "  mViewColours Colours\n"
      "    mViewColoursScheme From the Scheme [x]\n"
      "    mViewColoursPath Along the Path\n"
      "    mViewColoursDepth By Branch Depth\n"
      "    mViewPaletteViridis Viridis [x]\n"
      "    mViewPaletteRainbow Rainbow\n"
      "    mViewPaletteFade Fade to a Colour ...\n"
      "    mViewCycles Cycles\n"
      "      mViewCycles1 1 [x]\n"
      "      mViewCycles2 2\n"
      "      mViewCycles3 3\n"
      "      mViewCycles5 5\n"
      "      mViewCycles10 10\n"
      "  mViewBackground Background of Saved Pictures\n"
      "    mViewBackgroundScheme From the Scheme [x]\n"
      "    mViewBackgroundColour A Colour ...\n"
      "    mViewBackgroundNone None (Transparent)\n"
      "mHelp Help\n"
      "  mHelpLSystems L-Systems\n"
      "  mHelpHelp Help\n"
      "  mHelpAbout About\n";

QString CaptionOf(const QWidget* widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (const auto* button = qobject_cast<const QPushButton*>(widget))
        return button->text();
    return QString();
}

} // namespace

class WindowStartTest : public QObject {
    Q_OBJECT

private slots:
    void controlsAndBounds_data();
    void controlsAndBounds();
    void menuItems();
    void windowFrameAndFonts();
    void tabOrder();
    void stateAfterCreate();
    void samplesFolder_data();
    void samplesFolder();
    void commandLine_data();
    void commandLine();
    void commandLineFileLoadedOnFirstActivationOnly();
    void newAfterDrawingInAnotherScheme();
    void exitClosesWindow();
};

void WindowStartTest::controlsAndBounds_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("bounds");
    QTest::addColumn<QString>("caption");
    const auto row = [](const char* name, QRect bounds, const char* caption = "") {
        QTest::newRow(name) << QString::fromLatin1(name) << bounds << QString::fromUtf8(caption);
    };
    row("StaticText1", { 10, 10, 886, 30 },
        "Create fractals with a basic Lindenmayer system (L-System)");
    row("imDraw", { 10, 56, 1000, 650 });
    row("Label1", { 1032, 56, 67, 23 }, "Drawing:");
    row("Label2", { 1032, 105, 129, 23 }, "Starting point (X)");
    row("edX0", { 1172, 101, 60, 31 });
    row("Label3", { 1264, 105, 128, 23 }, "Starting point (Y)");
    row("edY0", { 1404, 101, 60, 31 });
    row("Label5", { 1032, 148, 103, 23 }, "Displacement");
    row("edD", { 1172, 144, 60, 31 });
    row("Label4", { 1032, 192, 73, 23 }, "L-System:");
    row("edFractal", { 1032, 224, 560, 250 });
    row("btDraw", { 1504, 675, 94, 31 }, "Draw");
    row("btFit", { 1400, 675, 94, 31 }, "Fit");
}

void WindowStartTest::controlsAndBounds()
{
    QFETCH(QString, name);
    QFETCH(QRect, bounds);
    QFETCH(QString, caption);
    WindowUnderTest test;
    const auto* control = test.window->findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(control->parentWidget(), test.window->centralWidget());
    QCOMPARE(control->geometry(), LayoutToLogical(bounds));
    QCOMPARE(CaptionOf(control), caption);
}

void WindowStartTest::menuItems()
{
    WindowUnderTest test;
    QCOMPARE(test.window->mMenu, test.window->menuBar());
    QCOMPARE(MenuOutline(test.window->mMenu->actions()), QString::fromUtf8(kInitialMenu));
}

void WindowStartTest::windowFrameAndFonts()
{
    WindowUnderTest test;
    TfRamivex& window = *test.window;
    QCOMPARE(window.windowTitle(), QStringLiteral("Ramivex"));
    QCOMPARE(window.pos(), QPoint(LayoutToLogical(13), LayoutToLogical(39)));
    QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(window.windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(test.ShowActive());
    QCOMPARE(window.centralWidget()->size(), QSize(1280, 570));
    QCOMPARE(window.size(), QSize(1280, 590));

    // 15 and 20 layout pixels.
    QCOMPARE(window.font().pixelSize(), 12);
    QCOMPARE(window.edX0->font().pixelSize(), 12);
    QVERIFY(window.StaticText1->font().bold());
    QCOMPARE(window.StaticText1->font().pixelSize(), 16);
    QVERIFY(window.Label1->font().underline());
    QVERIFY(window.Label4->font().underline());
    QVERIFY(!window.Label2->font().underline());
    QCOMPARE(window.edFractal->font().pixelSize(), 12);
    const QFontMetrics definitionMetrics(window.edFractal->font());
    QCOMPARE(definitionMetrics.horizontalAdvance(u'i'), definitionMetrics.horizontalAdvance(u'W'));
    QCOMPARE(window.edX0->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    QCOMPARE(window.StaticText1->focusPolicy(), Qt::NoFocus);
}

// Tab walks the boxes, the definition box and the buttons in their order, Fit after Draw; in
// the definition box Tab moves on instead of inserting a tab.
void WindowStartTest::tabOrder()
{
    WindowUnderTest test;
    TfRamivex& window = *test.window;
    QVERIFY(test.ShowActive());
    window.edX0->setFocus();
    QStringList visited { QApplication::focusWidget()->objectName() };
    for (int step = 0; step < 6; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.append(QApplication::focusWidget()->objectName());
    }
    QCOMPARE(visited.join(u' '), QStringLiteral("edX0 edY0 edD edFractal btDraw btFit edX0"));
    QVERIFY(window.edFractal->IsEmpty());
}

void WindowStartTest::stateAfterCreate()
{
    WindowUnderTest test;
    const TfRamivex& window = *test.window;
    QCOMPARE(window.FractalDir(), QDir::currentPath() + QStringLiteral("/samples"));
    QCOMPARE(window.FractalFile(), QString());
    QCOMPARE(window.OpenOnActivate(), false);
    QCOMPARE(window.DrawColor(), kBlack);
    QCOMPARE(window.BackColor(), kBlack);
    QVERIFY(window.DrawBitmap().has_value());
    QCOMPARE(window.DrawBitmap()->Width(), 1000);
    QCOMPARE(window.DrawBitmap()->Height(), 650);
    QVERIFY(window.imDraw->Picture() == ClearedPicture(kBlack));
    QCOMPARE(window.imDraw->ShownImage().pixel(0, 0), qRgb(0xC0, 0xC0, 0xC0));
    QCOMPARE(window.imDraw->ShownImage().pixel(500, 300), qRgb(0, 0, 0));
    QCOMPARE(window.edX0->Text(), QString());
    QCOMPARE(window.edY0->Text(), QString());
    QCOMPARE(window.edD->Text(), QString());
    QVERIFY(window.edFractal->IsEmpty());
    QVERIFY(!window.DrawnPicture());
    QVERIFY(!window.mFractalSavePicture->Enabled());
    QCOMPARE(window.ProgressDelayMs(), 300);
    QVERIFY(test.dialogs.calls.empty());
}

void WindowStartTest::samplesFolder_data()
{
    QTest::addColumn<bool>("inCurrent"); // the current directory has a samples folder
    QTest::addColumn<bool>("installed"); // the installed data folder has one
    QTest::addColumn<bool>("fromInstalled"); // the file dialogs start in the installed one
    QTest::newRow("nowhere") << false << false << false;
    QTest::newRow("current only") << true << false << false;
    QTest::newRow("installed only") << false << true << true;
    QTest::newRow("both") << true << true << false;
}

// The file dialogs start in the samples folder of the current directory, or in the installed
// one when only that exists.
void WindowStartTest::samplesFolder()
{
    QFETCH(bool, inCurrent);
    QFETCH(bool, installed);
    QFETCH(bool, fromInstalled);
    TemporaryCurrentDirectory folder;
    QTemporaryDir dataFolder;
    if (inCurrent)
        QVERIFY(QDir(folder.Path()).mkdir(QStringLiteral("samples")));
    if (installed)
        QVERIFY(QDir(dataFolder.path()).mkdir(QStringLiteral("samples")));
    WindowUnderTest test;
    test.window->ForTesting().dataDir = dataFolder.path();
    test.window->FormCreate();
    QCOMPARE(test.window->FractalDir(),
        QDir::toNativeSeparators(
            (fromInstalled ? dataFolder.path() : folder.Path()) + QStringLiteral("/samples")));
}

void WindowStartTest::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QString>("fractalDir"); // after activation; "<unchanged>" keeps the start
    // The sample file "koch.rvl" exists in the current directory, and under the names
    // "KOCH.RVL", "koch", "a\b.rvl" and "dir.rvl/koch".
    const QString unchanged = QStringLiteral("<unchanged>");
    QTest::newRow("relative name") << QStringList { u"koch.rvl"_s } << true << QString();
    QTest::newRow("full path") << QStringList { u"<cwd>/koch.rvl"_s } << true
                               << QStringLiteral("<cwd>/");
    QTest::newRow("backslash is part of the name")
        << QStringList { u"a\\b.rvl"_s } << true << QString();
    QTest::newRow("upper-case extension") << QStringList { u"KOCH.RVL"_s } << false << unchanged;
    QTest::newRow("no extension") << QStringList { u"koch"_s } << false << unchanged;
    QTest::newRow("dot before the last separator")
        << QStringList { u"dir.rvl/koch"_s } << false << unchanged;
    QTest::newRow("only an extension") << QStringList { u".rvl"_s } << false << unchanged;
    QTest::newRow("file as second argument")
        << QStringList { u"notes.txt"_s, u"koch.rvl"_s } << false << unchanged;
    QTest::newRow("second argument ignored")
        << QStringList { u"koch.rvl"_s, u"other.rvl"_s } << true << QString();
}

void WindowStartTest::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, loaded);
    QFETCH(QString, fractalDir);
    TemporaryCurrentDirectory folder;
    const std::string bytes = CrLfFile(KochDefinition());
    QDir().mkdir(QStringLiteral("dir.rvl"));
    for (const char* name : { "koch.rvl", "KOCH.RVL", "koch", "a\\b.rvl", "dir.rvl/koch", ".rvl" })
        QVERIFY(WriteBytes(folder.FilePath(QString::fromLatin1(name)), bytes));
    for (QString& argument : arguments)
        argument.replace(QStringLiteral("<cwd>"), folder.Path());
    fractalDir.replace(QStringLiteral("<cwd>"), folder.Path());

    WindowUnderTest test(arguments);
    TfRamivex& window = *test.window;
    const QString startDir = window.FractalDir();
    QCOMPARE(window.OpenOnActivate(), loaded);
    QCOMPARE(window.FractalFile(), loaded ? arguments.front() : QString());
    QVERIFY(window.edFractal->IsEmpty());

    window.FormActivate();
    QCOMPARE(window.OpenOnActivate(), false);
    QCOMPARE(window.edFractal->Lines(), loaded ? KochDefinition() : QStringList());
    QCOMPARE(
        window.FractalDir(), fractalDir == QStringLiteral("<unchanged>") ? startDir : fractalDir);
    QVERIFY(window.imDraw->Picture() == ClearedPicture(kBlack));
    QVERIFY(test.dialogs.calls.empty());
}

// The file is loaded when the window is first activated, and not again when it is activated
// later; one that cannot be read is reported once, naming the file and the reason.
void WindowStartTest::commandLineFileLoadedOnFirstActivationOnly()
{
    TemporaryCurrentDirectory folder;
    QVERIFY(WriteBytes(folder.FilePath(QStringLiteral("koch.rvl")), CrLfFile(KochDefinition())));
    {
        WindowUnderTest test({ QStringLiteral("koch.rvl") });
        QVERIFY(test.ShowActive());
        QCOMPARE(test.window->edFractal->Lines(), KochDefinition());

        test.window->edFractal->SetLines({ QStringLiteral("edited") });
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        test.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(test.window.get()));
        test.window->FormActivate();
        QCOMPARE(test.window->edFractal->Lines(), QStringList { u"edited"_s });
        QVERIFY(test.dialogs.calls.empty());
    }
    {
        WindowUnderTest test({ QStringLiteral("missing.rvl") });
        const QString startDir = test.window->FractalDir();
        test.window->FormActivate();
        test.window->FormActivate();
        const std::vector<DialogCall> messages = test.dialogs.MessagesShown();
        QCOMPARE(messages.size(), 1u);
        QCOMPARE(messages[0].caption, QStringLiteral("Open existing file"));
        QCOMPARE(messages[0].text,
            QStringLiteral(
                "The file \"missing.rvl\" could not be read: No such file or directory."));
        QCOMPARE(messages[0].type, MessageType::Error);
        QCOMPARE(messages[0].buttons, MessageButtons::Ok);
        QVERIFY(test.window->edFractal->IsEmpty());
        QCOMPARE(test.window->FractalDir(), startDir);
        QCOMPARE(test.window->FractalFile(), QStringLiteral("missing.rvl"));
    }
}

void WindowStartTest::newAfterDrawingInAnotherScheme()
{
    WindowUnderTest test;
    TfRamivex& window = *test.window;
    const QString startDir = window.FractalDir();
    window.mOptionsDrawing1->Click();
    window.edFractal->SetLines(KochDefinition());
    window.btDrawClick();
    QVERIFY(test.dialogs.calls.empty());
    QVERIFY(!(window.imDraw->Picture() == ClearedPicture(kWhite)));
    QCOMPARE(window.edX0->Text(), QStringLiteral("210"));
    QVERIFY(window.mFractalSavePicture->Enabled());

    window.mFractalNew->Click();
    QVERIFY(!window.mFractalSavePicture->Enabled());
    QVERIFY(!window.DrawnPicture());
    QVERIFY(window.imDraw->Picture() == ClearedPicture(kWhite));
    QCOMPARE(window.imDraw->ShownImage().pixel(500, 300), qRgb(0xFF, 0xFF, 0xFF));
    QCOMPARE(window.edX0->Text(), QString());
    QCOMPARE(window.edY0->Text(), QString());
    QCOMPARE(window.edD->Text(), QString());
    QVERIFY(window.edFractal->IsEmpty());
    QCOMPARE(window.FractalFile(), QString());
    QCOMPARE(window.FractalDir(), startDir);
    QVERIFY(window.mOptionsDrawing1->Checked());
    QCOMPARE(window.BackColor(), kWhite);
}

void WindowStartTest::exitClosesWindow()
{
    WindowUnderTest test;
    QVERIFY(test.ShowActive());
    test.window->edFractal->SetLines(KochDefinition());
    test.window->mFractalExit->Click();
    QVERIFY(!test.window->isVisible());
    QVERIFY(test.dialogs.calls.empty());
}

} // namespace ramivex::testing

using ramivex::testing::WindowStartTest;
RAMIVEX_REGISTER_TEST(WindowStartTest);

#include "window_start_test.moc"

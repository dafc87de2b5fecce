// The Fit command: the placement written into the boxes and the definition text, the drawing
// that follows, and what happens when nothing can be fitted.

#include "engine/fit.h"
#include "engine/rewriting.h"
#include "ui/bitmap_view.h"
#include "ui/definition_box.h"
#include "ui/menu_item.h"
#include "ui/number_box.h"
#include "ui/tests/test_registry.h"
#include "ui/tests/window_test_support.h"
#include "ui/ui_text.h"

#include <QLocale>
#include <QPushButton>
#include <QTest>

namespace ramivex::testing {

using namespace Qt::StringLiterals;

namespace {

// Koch's snowflake without origin and displacement lines.
QStringList Body()
{
    return { QStringLiteral("axiom = \"F++F++F\""), QStringLiteral("rules = {\"F\":\"F-F++F-F\"}"),
        QStringLiteral("iterations = 3"), QStringLiteral("angle = 60") };
}

// The start point and step length typed before Fit. Afterwards it shows whether the boxes were
// overwritten or left alone.
QStringList Typed()
{
    return { QStringLiteral("100"), QStringLiteral("200"), QStringLiteral("5") };
}

// In the same order as Typed, so that the two lists can be compared directly.
QStringList Boxes(const TfRamivex& window)
{
    return { window.edX0->Text(), window.edY0->Text(), window.edD->Text() };
}

} // namespace

// Each test builds its own window, fills the text and the boxes, runs Fit and compares boxes, text
// and picture. A successful fit must change all three consistently, and a failed or cancelled one
// must change none of them.
class FitCommandTest : public QObject {
    Q_OBJECT

private slots:
    void fitWritesThePlacement_data();
    void fitWritesThePlacement();
    void nothingChangesWithoutAFit_data();
    void nothingChangesWithoutAFit();
    void cancelledFitChangesNothing();
};

void FitCommandTest::fitWritesThePlacement_data()
{
    QTest::addColumn<QStringList>("definition");
    // The fitted numbers are not known when the rows are made, so the test puts them in place of
    // the markers.
    QTest::addColumn<QStringList>("expected"); // <x>, <y> and <d> stand for the fitted values
    QTest::addColumn<bool>("fromMenu");
    const QString origin = QStringLiteral("origin = (<x>,<y>)");
    const QString displacement = QStringLiteral("displacement = <d>");
    QTest::newRow("neither line: both added at the top")
        << Body() << QStringList { origin, displacement } + Body() << false;
    QTest::newRow("the menu item does the same")
        << Body() << QStringList { origin, displacement } + Body() << true;
    // Rewriting also drops the blanks before the comment, so ") # start" becomes ")#start".
    QTest::newRow("both lines rewritten as the boxes rewrite them")
        << QStringList { u"origin = (5, 3) # start"_s, u"displacement = 9"_s } + Body()
        << QStringList { u"origin = (<x>,<y>)#start"_s, displacement } + Body() << false;
    QTest::newRow("origin only: displacement directly after it")
        << QStringList { u"# Koch"_s, u""_s, u"origin = (1,2)"_s } + Body()
        << QStringList { u"# Koch"_s, u""_s, origin, displacement } + Body() << false;
    QTest::newRow("displacement only: origin above it")
        << QStringList { u"displacement = 4"_s } + Body()
        << QStringList { origin, displacement } + Body() << false;
    QTest::newRow("comments above: the lines go above them")
        << QStringList { u"# Koch"_s, u""_s } + Body()
        << QStringList { origin, displacement, u"# Koch"_s, u""_s } + Body() << false;
    // An origin after the angle does not count as the placement, so new lines are added at the top
    // and the late one gets the fitted point as well.
    QTest::newRow("an ignored origin line after the angle is rewritten too")
        << Body() + QStringList { u"origin = (1,1)"_s }
        << QStringList { origin, displacement } + Body() + QStringList { origin } << false;
}

// The boxes get the fitted start point and step length, the text gets them in its lines, and
// the drawing is made with them, as Draw makes it.
void FitCommandTest::fitWritesThePlacement()
{
    QFETCH(QStringList, definition);
    QFETCH(QStringList, expected);
    QFETCH(bool, fromMenu);
    WindowUnderTest test;
    TfRamivex& window = *test.window;
    // Selects the scheme with black lines on white, which the expected job below uses too.
    window.mOptionsDrawing1->Click();
    window.edFractal->SetLines(definition);
    window.edX0->SetText(Typed()[0]);
    window.edY0->SetText(Typed()[1]);
    window.edD->SetText(Typed()[2]);

    if (fromMenu)
        window.mOptionsDrawingFit->Click();
    else
        window.btFitClick();

    QVERIFY(test.dialogs.calls.empty());
    // The body alone is enough: origin and displacement are what the fit works out, so the job
    // starts with zeros for them.
    const FractalDefinition read = ReadDefinition(ToUtf8(Body()), false, false, true);
    FractalJob job { 0, 0, 0, read.iterations, read.axiom, read.rules, read.angle, kBlack, kWhite };
    const Fit fit = FitToArea(job);
    QCOMPARE(fit.outcome, FitOutcome::Fitted);
    // QString::number keeps six significant digits by default, so 123.456789 would read 123.457.
    // The boxes and the text lines must show this same form.
    const QString x = QString::number(fit.x0);
    const QString y = QString::number(fit.y0);
    const QString d = QString::number(fit.displacement);
    QCOMPARE(Boxes(window), (QStringList { x, y, d }));
    // The lines are changed in place, and those without a marker stay as they are.
    for (QString& line : expected)
        line.replace(QStringLiteral("<x>"), x)
            .replace(QStringLiteral("<y>"), y)
            .replace(QStringLiteral("<d>"), d);
    QCOMPARE(window.edFractal->Lines(), expected);

    // The expected drawing uses the fit's own numbers, not their texts.
    job.x0 = fit.x0;
    job.y0 = fit.y0;
    job.displacement = fit.displacement;
    Bitmap drawn(1000, 650);
    DrawFractal(drawn, job, {});
    QVERIFY(window.imDraw->Picture() == drawn);
    QVERIFY(window.DrawnPicture() && window.DrawnPicture()->result.finished);
}

void FitCommandTest::nothingChangesWithoutAFit_data()
{
    QTest::addColumn<QStringList>("definition");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("focus");
    // The message type travels through the table as an int and is cast the same way when compared.
    const int information = int(MessageType::Information);
    const int error = int(MessageType::Error);
    // Doubling F 12 times gives 4096 lines in a row. At a step of 2 they are 8192 long, far beyond
    // a picture 1000 wide.
    QTest::newRow("too large at a step of 2")
        << QStringList { u"axiom = \"F\""_s, u"rules = {\"F\":\"FF\"}"_s, u"iterations = 12"_s }
        << QStringLiteral("Fit")
        << QStringLiteral(
               "The drawing does not fit in the drawing area, even with a displacement of 2")
        << information << QStringLiteral("btFit");
    // Two doublings of G give four symbols and no line, so there is nothing to measure.
    QTest::newRow("no lines") << QStringList { u"origin = (1,2)"_s, u"axiom = \"G\""_s,
        u"rules = {\"G\":\"GG\"}"_s, u"iterations = 2"_s }
                              << QStringLiteral("Fit")
                              << QStringLiteral("The drawing has no lines to fit") << information
                              << QStringLiteral("btFit");
    // For an empty text the focus moves to the definition box; the other rows leave it on the Fit
    // button.
    QTest::newRow("empty definition") << QStringList() << QStringLiteral("Fractal error")
                                      << QStringLiteral("Missing fractal definition (L-System)")
                                      << error << QStringLiteral("edFractal");
    // The axiom lacks its quotes. The origin line above it is valid, but 7 and 8 must not reach
    // the boxes.
    QTest::newRow("fault in the text: the boxes keep their values")
        << QStringList { u"origin = (7,8)"_s, u"axiom = F"_s }
        << QStringLiteral("Invalid fractal data")
        << QStringLiteral("Missing or invalid axiom definition") << error
        << QStringLiteral("btFit");
    // The largest 32-bit signed count would double the string far beyond any memory, so it has to
    // be refused before it is expanded.
    QTest::newRow("beyond the memory budget")
        << QStringList { u"axiom = \"F\""_s, u"rules = {\"F\":\"FF\"}"_s,
               u"iterations = 2147483647"_s }
        << QStringLiteral("Invalid fractal data")
        << QStringLiteral(
               "Too many iterations: drawing this fractal would need more than 256 MB of memory")
        << error << QStringLiteral("btFit");
}

// One dialog; the boxes, the text and the picture stay as they were.
void FitCommandTest::nothingChangesWithoutAFit()
{
    QFETCH(QStringList, definition);
    QFETCH(QString, caption);
    QFETCH(QString, message);
    QFETCH(int, type);
    QFETCH(QString, focus);
    WindowUnderTest test;
    TfRamivex& window = *test.window;
    // Focus is checked below, and a control can take it only in an active window.
    QVERIFY(test.ShowActive());
    // A picture is drawn first so that a failed fit would have something to spoil.
    window.edFractal->SetLines(KochDefinition());
    window.btDrawClick();
    window.btFit->setFocus();
    window.edFractal->SetLines(definition);
    window.edX0->SetText(Typed()[0]);
    window.edY0->SetText(Typed()[1]);
    window.edD->SetText(Typed()[2]);
    const Bitmap before = window.imDraw->Picture();

    window.btFitClick();

    const std::vector<DialogCall> messages = test.dialogs.MessagesShown();
    // Ends the test if there is not exactly one message, before the first one is read.
    QCOMPARE(messages.size(), std::size_t { 1 });
    QCOMPARE(messages[0].caption, caption);
    QCOMPARE(messages[0].text, message);
    QCOMPARE(int(messages[0].type), type);
    QCOMPARE(messages[0].buttons, MessageButtons::Ok);
    // The control that had the focus as the message opened, starting from the Fit button focused
    // above.
    QCOMPARE(messages[0].focusedControl, focus);
    QCOMPARE(Boxes(window), Typed());
    QCOMPARE(window.edFractal->Lines(), definition);
    QVERIFY(window.imDraw->Picture() == before);
}

// The fit of a long drawing shows its progress walk by walk; Cancel leaves everything as it
// was.
void FitCommandTest::cancelledFitChangesNothing()
{
    WindowUnderTest test;
    TfRamivex& window = *test.window;
    // With no delay the dialog opens at once, so the cancel can reach the first walk.
    window.ForTesting().progressDelayMs = 0;
    test.dialogs.cancelAtUpdate = 1;
    const QStringList definition = SquaresDefinition().mid(2);
    window.edFractal->SetLines(definition);
    window.edX0->SetText(Typed()[0]);

    window.btFitClick();

    QVERIFY(test.dialogs.calls.empty());
    QCOMPARE(test.dialogs.progress.size(), std::size_t { 1 });
    QCOMPARE(test.dialogs.progress[0].caption, QStringLiteral("Fit"));
    // Compares the first two lines of the first text, where no symbol has been walked yet. The
    // total is formatted in the default locale to match its digit grouping.
    QCOMPARE(test.dialogs.progress[0].texts[0].section(u'\n', 0, 1),
        QStringLiteral("Fitting ...\nWalk 1: 0 of %1 symbols")
            .arg(QLocale().toString(qulonglong { SquaresSymbols() })));
    QVERIFY(test.dialogs.progress[0].cancelled);
    // Just the first box was filled above, so the other two must still be empty.
    QCOMPARE(Boxes(window), (QStringList { u"100"_s, u""_s, u""_s }));
    QCOMPARE(window.edFractal->Lines(), definition);
    // Nothing was drawn before the fit, so the area must still be black and without a drawn
    // picture.
    QVERIFY(window.imDraw->Picture() == ClearedPicture(kBlack));
    QVERIFY(!window.DrawnPicture());
}

} // namespace ramivex::testing

using ramivex::testing::FitCommandTest;
RAMIVEX_REGISTER_TEST(FitCommandTest);

#include "fit_command_test.moc"

// The Draw command: caption, message and focus of every kind of error, the boxes afterwards,
// and the picture drawn or kept.

#include "engine/rewriting.h"
#include "ui/bitmap_view.h"
#include "ui/definition_box.h"
#include "ui/menu_item.h"
#include "ui/number_box.h"
#include "ui/tests/test_registry.h"
#include "ui/tests/window_test_support.h"

#include <QPushButton>
#include <QTest>

namespace ramivex::testing {

using namespace Qt::StringLiterals;

namespace {

// A valid definition without origin and displacement lines.
QStringList Body()
{
    // With no origin or displacement line, Draw takes start point and step length from the boxes.
    // The tests below rely on that.
    return { QStringLiteral("axiom = \"F+F\""), QStringLiteral("rules = {\"F\":\"F-F\"}"),
        QStringLiteral("iterations = 2"), QStringLiteral("angle = 90") };
}

// Puts the head lines in front of the body, so a row states only the origin or displacement line
// it is about.
QStringList WithHead(const QStringList& head, const QStringList& body = Body())
{
    return head + body;
}

} // namespace

// draw runs once for each row of draw_data and covers dialogs, focus and boxes; the other two
// slots check the pixels of a successful drawing.
class DrawCommandTest : public QObject {
    Q_OBJECT

private slots:
    void draw_data();
    void draw();
    void drawsWhatTheEngineDraws();
    void shownImageHasScreenColours();
};

// A row without a caption must draw without a dialog. In the other rows the message, the focused
// control and the boxes together show how far Draw got before it stopped.
void DrawCommandTest::draw_data()
{
    QTest::addColumn<QStringList>("definition");
    QTest::addColumn<QStringList>("boxesBefore"); // x0, y0, D
    QTest::addColumn<QString>("caption"); // empty: drawn without a dialog
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus"); // the control focused when the dialog opened
    QTest::addColumn<QStringList>("boxesAfter");

    // Three different values, so that a mix-up between the boxes would be seen.
    const QStringList typed { u"100"_s, u"200"_s, u"5"_s };
    const QString drawingData = QStringLiteral("Invalid drawing data");
    const QString fractalData = QStringLiteral("Invalid fractal data");
    // The limits follow from the 1000 by 650 bitmap, whose last column is 999 and last row 649.
    const QString xRange = QStringLiteral("Initial X-coordinate must be between 0 and 999");
    const QString yRange = QStringLiteral("Initial Y-coordinate must be between 0 and 649");
    const QString dRange = QStringLiteral("Displacement must be greater than 1");

    // The values from the definition win over the typed ones and stay in the boxes after drawing.
    QTest::newRow("origin and displacement from the definition")
        << WithHead({ u"origin = (210,480)"_s, u"displacement = 3"_s }) << typed << QString()
        << QString() << QString() << QStringList { u"210"_s, u"480"_s, u"3"_s };
    QTest::newRow("boxes used without origin lines")
        << Body() << typed << QString() << QString() << QString() << typed;
    QTest::newRow("empty definition box")
        << QStringList() << typed << QStringLiteral("Fractal error")
        << QStringLiteral("Missing fractal definition (L-System)") << QStringLiteral("edFractal")
        << typed;
    // Comments and empty lines count as no definition at all, so the result is the same as for an
    // empty box.
    QTest::newRow("only comments and empty lines")
        << QStringList { u"# nothing"_s, u""_s, u"#"_s } << typed << QStringLiteral("Fractal error")
        << QStringLiteral("Missing fractal definition (L-System)") << QStringLiteral("edFractal")
        << typed;
    // All three boxes are wrong, but only the first check, the one for X, reports.
    QTest::newRow("empty boxes") << Body() << QStringList { u""_s, u""_s, u""_s } << drawingData
                                 << xRange << QStringLiteral("edX0")
                                 << QStringList { u""_s, u""_s, u""_s };
    // The first X outside the area. The boxes have already taken the origin when the check fails,
    // while the displacement keeps its typed 5.
    QTest::newRow("x 1000 from the definition")
        << WithHead({ u"origin = (1000,5)"_s }) << typed << drawingData << xRange
        << QStringLiteral("edX0") << QStringList { u"1000"_s, u"5"_s, u"5"_s };
    // The number does not fit into 32 bits. It must be refused as out of range and not wrap round
    // to some other value, and the box shows it in full.
    QTest::newRow("x beyond 32 bits")
        << WithHead({ u"origin = (99999999999,5)"_s }) << typed << drawingData << xRange
        << QStringLiteral("edX0") << QStringList { u"99999999999"_s, u"5"_s, u"5"_s };
    QTest::newRow("x and y out of range: x first")
        << WithHead({ u"origin = (1000,650)"_s }) << typed << drawingData << xRange
        << QStringLiteral("edX0") << QStringList { u"1000"_s, u"650"_s, u"5"_s };
    // X is at its highest valid value, so the check goes on to Y, where 650 is the first value too
    // large.
    QTest::newRow("y 650") << WithHead({ u"origin = (999,650)"_s }) << typed << drawingData
                           << yRange << QStringLiteral("edY0")
                           << QStringList { u"999"_s, u"650"_s, u"5"_s };
    // The limit itself is refused; 2 is the lowest value that passes, as a row further down shows.
    QTest::newRow("displacement 1")
        << WithHead({ u"displacement = 1"_s }) << typed << drawingData << dRange
        << QStringLiteral("edD") << QStringList { u"100"_s, u"200"_s, u"1"_s };
    // The empty value replaces the typed 5 instead of leaving it in force, and an empty box then
    // fails the displacement check.
    QTest::newRow("displacement without value empties the box")
        << WithHead({ u"displacement ="_s }) << typed << drawingData << dRange
        << QStringLiteral("edD") << QStringList { u"100"_s, u"200"_s, u""_s };
    QTest::newRow("lowest values accepted")
        << WithHead({ u"origin = (0,0)"_s, u"displacement = 2"_s }) << typed << QString()
        << QString() << QString() << QStringList { u"0"_s, u"0"_s, u"2"_s };
    QTest::newRow("highest start point accepted")
        << WithHead({ u"origin = (999,649)"_s }) << typed << QString() << QString() << QString()
        << QStringList { u"999"_s, u"649"_s, u"5"_s };
    // The axiom lacks its quotes. Origin and displacement were read before it, so the boxes hold
    // 7, 8 and 9 despite the error, and the focus stays on the Draw button.
    QTest::newRow("invalid axiom after a valid origin")
        << QStringList { u"origin = (7,8)"_s, u"displacement = 9"_s, u"axiom = F"_s } << typed
        << fractalData << QStringLiteral("Missing or invalid axiom definition")
        << QStringLiteral("btDraw") << QStringList { u"7"_s, u"8"_s, u"9"_s };
    // Reading stops at the faulty origin: the valid displacement after it is not taken over, and
    // the box keeps 5, not 9.
    QTest::newRow("invalid origin leaves the boxes")
        << WithHead({ u"origin = (5,)"_s, u"displacement = 9"_s }) << typed << fractalData
        << QStringLiteral("Invalid origin definition") << QStringLiteral("btDraw") << typed;
    QTest::newRow("fault in a rule")
        << QStringList { u"axiom = \"F\""_s, u"rules = {\"F\":\"FQ\"}"_s, u"iterations = 1"_s }
        << typed << fractalData << QStringLiteral("Invalid rules alphabet: Unknown symbol")
        << QStringLiteral("btDraw") << typed;
    // Each iteration doubles the text, so 30 of them would already give more than a billion
    // symbols. The request must end in this message, with the boxes already filled from the
    // definition.
    QTest::newRow("rewriting beyond the memory budget")
        << QStringList { u"origin = (1,2)"_s, u"displacement = 3"_s, u"axiom = \"F\""_s,
               u"rules = {\"F\":\"FF\"}"_s, u"iterations = 2147483647"_s }
        << typed << fractalData
        << QStringLiteral(
               "Too many iterations: drawing this fractal would need more than 256 MB of memory")
        << QStringLiteral("btDraw") << QStringList { u"1"_s, u"2"_s, u"3"_s };
}

// Before each row the window shows a drawing of Koch's snowflake; after an error that picture
// must still be there.
void DrawCommandTest::draw()
{
    QFETCH(QStringList, definition);
    QFETCH(QStringList, boxesBefore);
    QFETCH(QString, caption);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    QFETCH(QStringList, boxesAfter);

    WindowUnderTest test;
    TfRamivex& window = *test.window;
    // The window has to be shown and active, since keyboard focus, which the rows check, belongs
    // to the active window.
    QVERIFY(test.ShowActive());
    window.edFractal->SetLines(KochDefinition());
    window.btDrawClick();
    QVERIFY(test.dialogs.calls.empty());

    // As after a click on Draw; the focus moves first, so that leaving a box rewrites nothing.
    window.btDraw->setFocus();
    window.edFractal->SetLines(definition);
    window.edX0->SetText(boxesBefore[0]);
    window.edY0->SetText(boxesBefore[1]);
    window.edD->SetText(boxesBefore[2]);
    // Held as a separate Bitmap and taken just before the click, so any change found later comes
    // from Draw.
    const Bitmap before = window.imDraw->Picture();

    window.btDrawClick();

    const std::vector<DialogCall> messages = test.dialogs.MessagesShown();
    if (caption.isEmpty()) {
        QCOMPARE(messages.size(), std::size_t { 0 });
        // Every row that draws differs from the snowflake shown before, so an unchanged picture
        // would mean that nothing was drawn.
        QVERIFY(!(window.imDraw->Picture() == before));
    } else {
        QCOMPARE(messages.size(), std::size_t { 1 });
        QCOMPARE(messages[0].caption, caption);
        QCOMPARE(messages[0].text, message);
        QCOMPARE(messages[0].type, MessageType::Error);
        QCOMPARE(messages[0].buttons, MessageButtons::Ok);
        QCOMPARE(messages[0].focusedControl, focus);
        QVERIFY(window.imDraw->Picture() == before);
    }
    QCOMPARE(
        (QStringList { window.edX0->Text(), window.edY0->Text(), window.edD->Text() }), boxesAfter);
    // Draw may fill the boxes but must leave the definition text alone, after an error as well.
    QCOMPARE(window.edFractal->Lines(), definition);
}

// The picture is the engine's drawing with the boxes' start point and step length and the
// scheme's colours.
void DrawCommandTest::drawsWhatTheEngineDraws()
{
    WindowUnderTest test;
    TfRamivex& window = *test.window;
    // Selects black on white, the two colours passed to the engine below.
    window.mOptionsDrawing1->Click();
    window.edFractal->SetLines(Body());
    window.edX0->SetText(QStringLiteral("300"));
    window.edY0->SetText(QStringLiteral("400"));
    window.edD->SetText(QStringLiteral("20"));
    window.btDrawClick();
    QVERIFY(test.dialogs.calls.empty());

    Bitmap expected(1000, 650);
    // The numbers repeat the boxes' 300, 400 and 20 and the iterations, axiom, rule and angle of
    // Body. A change to Body has to be made here too.
    DrawFractal(
        expected, 300, 400, 20, 2, "F+F", { { "\"F-F\"", "F", "F-F" } }, 90.0, kBlack, kWhite);
    QVERIFY(window.imDraw->Picture() == expected);
}

// The bitmap holds 0x00BBGGRR; the view shows the same colours in Qt's 0xAARRGGBB.
void DrawCommandTest::shownImageHasScreenColours()
{
    WindowUnderTest test;
    TfRamivex& window = *test.window;
    // With 0 iterations the axiom is drawn as it stands. The first F, in colour 0, runs from
    // (100,100) to (150,100); after colour 5 and the turn, the second runs down from there to
    // (150,150). The points checked below lie inside these two lines.
    window.edFractal->SetLines({ u"origin = (100,100)"_s, u"displacement = 50"_s,
        u"axiom = \"0F5+F\""_s, u"rules = {\"F\":\"F\"}"_s, u"iterations = 0"_s, u"angle = 90"_s });
    window.btDrawClick();
    QVERIFY(test.dialogs.calls.empty());
    // Red in the bitmap's byte order is 0x0000FF. Pure red and pure blue are used because a
    // missing swap of the two channels would turn one into the other.
    QCOMPARE(window.imDraw->Picture().Pixel(120, 100), Colour { 0x0000FF });
    QCOMPARE(window.imDraw->ShownImage().pixel(120, 100), qRgb(0xFF, 0, 0));
    QCOMPARE(window.imDraw->Picture().Pixel(150, 120), Colour { 0xFF0000 });
    QCOMPARE(window.imDraw->ShownImage().pixel(150, 120), qRgb(0, 0, 0xFF));

    // At a scale of 1.25 the area shows the bitmap pixel for pixel.
    QVERIFY(test.ShowActive());
    // At a ratio of 1.25 the 1000 by 650 pixels stand for 800 by 520 logical units, so logical
    // sizes are scaled up to device pixels while rendering.
    QImage grabbed(1000, 650, QImage::Format_RGB32);
    grabbed.setDevicePixelRatio(1.25);
    window.imDraw->render(&grabbed);
    // The same point as in the bitmap: had the picture been scaled or shifted, the line would not
    // be expected at exactly this pixel.
    QCOMPARE(grabbed.pixel(120, 100), qRgb(0xFF, 0, 0));
    // The corner shows the grey background of the scheme a new window starts with, as no drawing
    // option was clicked in this test.
    QCOMPARE(grabbed.pixel(0, 0), qRgb(0xC0, 0xC0, 0xC0));
}

} // namespace ramivex::testing

using ramivex::testing::DrawCommandTest;
// As in the other test file, the using declaration above makes the plain class name available.
RAMIVEX_REGISTER_TEST(DrawCommandTest);

#include "draw_command_test.moc"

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

namespace {

// A valid definition without origin and displacement lines.
QStringList Body()
{
    return { QStringLiteral("axiom = \"F+F\""), QStringLiteral("rules = {\"F\":\"F-F\"}"),
        QStringLiteral("iterations = 2"), QStringLiteral("angle = 90") };
}

QStringList WithHead(const QStringList& head, const QStringList& body = Body())
{
    return head + body;
}

} // namespace

class DrawCommandTest : public QObject {
    Q_OBJECT

private slots:
    void draw_data();
    void draw();
    void drawsWhatTheEngineDraws();
    void shownImageHasScreenColours();
};

void DrawCommandTest::draw_data()
{
    QTest::addColumn<QStringList>("definition");
    QTest::addColumn<QStringList>("boxesBefore"); // x0, y0, D
    QTest::addColumn<QString>("caption"); // empty: drawn without a dialog
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus"); // the control focused when the dialog opened
    QTest::addColumn<QStringList>("boxesAfter");

    const QStringList typed { "100", "200", "5" };
    const QString drawingData = QStringLiteral("Invalid drawing data");
    const QString fractalData = QStringLiteral("Invalid fractal data");
    const QString xRange = QStringLiteral("Initial X-coordinate must be between 0 and 999");
    const QString yRange = QStringLiteral("Initial Y-coordinate must be between 0 and 649");
    const QString dRange = QStringLiteral("Displacement must be greater than 1");

    QTest::newRow("origin and displacement from the definition")
        << WithHead({ "origin = (210,480)", "displacement = 3" }) << typed << QString() << QString()
        << QString() << QStringList { "210", "480", "3" };
    QTest::newRow("boxes used without origin lines")
        << Body() << typed << QString() << QString() << QString() << typed;
    QTest::newRow("empty definition box")
        << QStringList() << typed << QStringLiteral("Fractal error")
        << QStringLiteral("Missing fractal definition (L-System)") << QStringLiteral("edFractal")
        << typed;
    QTest::newRow("only comments and empty lines")
        << QStringList { "# nothing", "", "#" } << typed << QStringLiteral("Fractal error")
        << QStringLiteral("Missing fractal definition (L-System)") << QStringLiteral("edFractal")
        << typed;
    QTest::newRow("empty boxes") << Body() << QStringList { "", "", "" } << drawingData << xRange
                                 << QStringLiteral("edX0") << QStringList { "", "", "" };
    QTest::newRow("x 1000 from the definition")
        << WithHead({ "origin = (1000,5)" }) << typed << drawingData << xRange
        << QStringLiteral("edX0") << QStringList { "1000", "5", "5" };
    QTest::newRow("x beyond 32 bits")
        << WithHead({ "origin = (99999999999,5)" }) << typed << drawingData << xRange
        << QStringLiteral("edX0") << QStringList { "99999999999", "5", "5" };
    QTest::newRow("x and y out of range: x first")
        << WithHead({ "origin = (1000,650)" }) << typed << drawingData << xRange
        << QStringLiteral("edX0") << QStringList { "1000", "650", "5" };
    QTest::newRow("y 650") << WithHead({ "origin = (999,650)" }) << typed << drawingData << yRange
                           << QStringLiteral("edY0") << QStringList { "999", "650", "5" };
    QTest::newRow("displacement 1")
        << WithHead({ "displacement = 1" }) << typed << drawingData << dRange
        << QStringLiteral("edD") << QStringList { "100", "200", "1" };
    QTest::newRow("displacement without value empties the box")
        << WithHead({ "displacement =" }) << typed << drawingData << dRange << QStringLiteral("edD")
        << QStringList { "100", "200", "" };
    QTest::newRow("lowest values accepted")
        << WithHead({ "origin = (0,0)", "displacement = 2" }) << typed << QString() << QString()
        << QString() << QStringList { "0", "0", "2" };
    QTest::newRow("highest start point accepted")
        << WithHead({ "origin = (999,649)" }) << typed << QString() << QString() << QString()
        << QStringList { "999", "649", "5" };
    QTest::newRow("invalid axiom after a valid origin")
        << QStringList { "origin = (7,8)", "displacement = 9", "axiom = F" } << typed << fractalData
        << QStringLiteral("Missing or invalid axiom definition") << QStringLiteral("btDraw")
        << QStringList { "7", "8", "9" };
    QTest::newRow("invalid origin leaves the boxes")
        << WithHead({ "origin = (5,)", "displacement = 9" }) << typed << fractalData
        << QStringLiteral("Invalid origin definition") << QStringLiteral("btDraw") << typed;
    QTest::newRow("fault in a rule")
        << QStringList { "axiom = \"F\"", "rules = {\"F\":\"FQ\"}", "iterations = 1" } << typed
        << fractalData << QStringLiteral("Invalid rules alphabet: Unknown symbol")
        << QStringLiteral("btDraw") << typed;
    QTest::newRow("rewriting beyond the memory budget")
        << QStringList { "origin = (1,2)", "displacement = 3", "axiom = \"F\"",
               "rules = {\"F\":\"FF\"}", "iterations = 2147483647" }
        << typed << fractalData
        << QStringLiteral(
               "Too many iterations: drawing this fractal would need more than 256 MB of memory")
        << QStringLiteral("btDraw") << QStringList { "1", "2", "3" };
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
    const Bitmap before = window.imDraw->Picture();

    window.btDrawClick();

    const std::vector<DialogCall> messages = test.dialogs.MessagesShown();
    if (caption.isEmpty()) {
        QCOMPARE(messages.size(), std::size_t { 0 });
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
    QCOMPARE(window.edFractal->Lines(), definition);
}

// The picture is the engine's drawing with the boxes' start point and step length and the
// scheme's colours.
void DrawCommandTest::drawsWhatTheEngineDraws()
{
    WindowUnderTest test;
    TfRamivex& window = *test.window;
    window.mOptionsDrawing1->Click();
    window.edFractal->SetLines(Body());
    window.edX0->SetText(QStringLiteral("300"));
    window.edY0->SetText(QStringLiteral("400"));
    window.edD->SetText(QStringLiteral("20"));
    window.btDrawClick();
    QVERIFY(test.dialogs.calls.empty());

    Bitmap expected(1000, 650);
    DrawFractal(
        expected, 300, 400, 20, 2, "F+F", { { "\"F-F\"", "F", "F-F" } }, 90.0, kBlack, kWhite);
    QVERIFY(window.imDraw->Picture() == expected);
}

// The bitmap holds 0x00BBGGRR; the view shows the same colours in Qt's 0xAARRGGBB.
void DrawCommandTest::shownImageHasScreenColours()
{
    WindowUnderTest test;
    TfRamivex& window = *test.window;
    window.edFractal->SetLines({ "origin = (100,100)", "displacement = 50", "axiom = \"0F5+F\"",
        "rules = {\"F\":\"F\"}", "iterations = 0", "angle = 90" });
    window.btDrawClick();
    QVERIFY(test.dialogs.calls.empty());
    QCOMPARE(window.imDraw->Picture().Pixel(120, 100), Colour { 0x0000FF });
    QCOMPARE(window.imDraw->ShownImage().pixel(120, 100), qRgb(0xFF, 0, 0));
    QCOMPARE(window.imDraw->Picture().Pixel(150, 120), Colour { 0xFF0000 });
    QCOMPARE(window.imDraw->ShownImage().pixel(150, 120), qRgb(0, 0, 0xFF));

    // At a scale of 1.25 the area shows the bitmap pixel for pixel.
    QVERIFY(test.ShowActive());
    QImage grabbed(1000, 650, QImage::Format_RGB32);
    grabbed.setDevicePixelRatio(1.25);
    window.imDraw->render(&grabbed);
    QCOMPARE(grabbed.pixel(120, 100), qRgb(0xFF, 0, 0));
    QCOMPARE(grabbed.pixel(0, 0), qRgb(0xC0, 0xC0, 0xC0));
}

} // namespace ramivex::testing

using ramivex::testing::DrawCommandTest;
RAMIVEX_REGISTER_TEST(DrawCommandTest);

#include "draw_command_test.moc"

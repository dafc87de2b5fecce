// Leaving the origin and displacement boxes rewrites the matching lines of the definition.

#include "engine/rewriting.h"
#include "ui/bitmap_view.h"
#include "ui/definition_box.h"
#include "ui/number_box.h"
#include "ui/tests/test_registry.h"
#include "ui/tests/window_test_support.h"

#include <QPushButton>
#include <QTest>

namespace ramivex::testing {

using namespace Qt::StringLiterals;

class BoxesTest : public QObject {
    Q_OBJECT

private slots:
    void editingDone_data();
    void editingDone();
    void editThenClickDraw();
};

void BoxesTest::editingDone_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("expected");
    const QStringList definition { u"origin = (5, 3) # start"_s, u"displacement = 5 # step"_s,
        u"axiom = \"F\""_s };
    QTest::newRow("x") << QStringLiteral("edX0") << QStringLiteral("7") << definition
                       << QStringList { u"origin = (7,3)#start"_s, u"displacement = 5 # step"_s,
                              u"axiom = \"F\""_s };
    QTest::newRow("y") << QStringLiteral("edY0") << QStringLiteral("7") << definition
                       << QStringList { u"origin = (5,7)#start"_s, u"displacement = 5 # step"_s,
                              u"axiom = \"F\""_s };
    QTest::newRow("D") << QStringLiteral("edD") << QStringLiteral("7") << definition
                       << QStringList { u"origin = (5, 3) # start"_s, u"displacement = 7#step"_s,
                              u"axiom = \"F\""_s };
    QTest::newRow("unchanged value still compacts")
        << QStringLiteral("edX0") << QStringLiteral("5") << definition
        << QStringList { u"origin = (5,3)#start"_s, u"displacement = 5 # step"_s,
               u"axiom = \"F\""_s };
    QTest::newRow("every origin line")
        << QStringLiteral("edX0") << QStringLiteral("9")
        << QStringList { u"origin=(1,2)"_s, u"axiom = \"F\""_s, u"  origin = (3,4)"_s }
        << QStringList { u"origin = (9,2)"_s, u"axiom = \"F\""_s, u"origin = (9,4)"_s };
    QTest::newRow("empty definition stays empty")
        << QStringLiteral("edX0") << QStringLiteral("9") << QStringList() << QStringList();
    QTest::newRow("no origin line added")
        << QStringLiteral("edY0") << QStringLiteral("9") << QStringList { u"axiom = \"F\""_s }
        << QStringList { u"axiom = \"F\""_s };
    QTest::newRow("empty box changes nothing")
        << QStringLiteral("edD") << QString() << definition << definition;
    QTest::newRow("other capitals not rewritten")
        << QStringLiteral("edD") << QStringLiteral("4")
        << QStringList { u"Displacement = 5"_s, u"DISPLACEMENT = 5"_s }
        << QStringList { u"Displacement = 5"_s, u"DISPLACEMENT = 5"_s };
    QTest::newRow("displacement without value")
        << QStringLiteral("edD") << QStringLiteral("12") << QStringList { u"displacement ="_s }
        << QStringList { u"displacement = 12"_s };
    QTest::newRow("origin without a comma kept")
        << QStringLiteral("edX0") << QStringLiteral("1") << QStringList { u"origin = (5)"_s }
        << QStringList { u"origin = (5)"_s };
}

void BoxesTest::editingDone()
{
    QFETCH(QString, box);
    QFETCH(QString, value);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, expected);
    WindowUnderTest test;
    TfRamivex& window = *test.window;
    window.edFractal->SetLines(lines);
    auto* edit = window.findChild<NumberBox*>(box);
    QVERIFY(edit);
    edit->SetText(value);
    if (edit == window.edX0)
        window.edX0EditingDone();
    else if (edit == window.edY0)
        window.edY0EditingDone();
    else
        window.edDEditingDone();
    QCOMPARE(window.edFractal->Lines(), expected);
}

// Clicking Draw takes the focus from the box first, so the drawing uses the edited text.
void BoxesTest::editThenClickDraw()
{
    WindowUnderTest test;
    TfRamivex& window = *test.window;
    QVERIFY(test.ShowActive());
    window.edFractal->SetLines(KochDefinition());
    window.edX0->setFocus();
    window.edX0->selectAll();
    QTest::keyClicks(window.edX0, QStringLiteral("300"));
    QTest::mouseClick(window.btDraw, Qt::LeftButton);

    QCOMPARE(window.edFractal->Lines().front(), QStringLiteral("origin = (300,480)"));
    QCOMPARE(window.edX0->Text(), QStringLiteral("300"));
    QVERIFY(test.dialogs.calls.empty());
    Bitmap expected(1000, 650);
    DrawFractal(
        expected, 300, 480, 3, 3, "F++F++F", { { "", "F", "F-F++F-F" } }, 60.0, kBlack, kBlack);
    QVERIFY(window.imDraw->Picture() == expected);
}

} // namespace ramivex::testing

using ramivex::testing::BoxesTest;
RAMIVEX_REGISTER_TEST(BoxesTest);

#include "boxes_test.moc"

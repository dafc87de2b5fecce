// The behaviour that lives in the widgets themselves: editing-done, the definition box's line
// list, the number boxes' typing limits and the menu items' check marks.

#include "ui/definition_box.h"
#include "ui/editing_done.h"
#include "ui/menu_item.h"
#include "ui/number_box.h"
#include "ui/tests/test_registry.h"
#include "ui/tests/window_test_support.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace ramivex::testing {

using namespace Qt::StringLiterals;

class WidgetsTest : public QObject {
    Q_OBJECT

private slots:
    void editingDone_data();
    void editingDone();
    void editingDoneNotOnDeactivation();
    void definitionBoxLines_data();
    void definitionBoxLines();
    void definitionBoxSetLinesRoundTrip_data();
    void definitionBoxSetLinesRoundTrip();
    void definitionBoxReplaceLine();
    void definitionBoxInsertLine_data();
    void definitionBoxInsertLine();
    void definitionBoxKeys();
    void numberBoxTyping_data();
    void numberBoxTyping();
    void menuItemCheckMarks();
};

void WidgetsTest::editingDone_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("fired");
    QTest::newRow("Tab, text unchanged") << QStringLiteral("tab") << 1;
    QTest::newRow("typing, then Tab") << QStringLiteral("type tab") << 1;
    QTest::newRow("click on the button") << QStringLiteral("click") << 1;
    QTest::newRow("Enter released") << QStringLiteral("enter") << 1;
    QTest::newRow("typing only") << QStringLiteral("type") << 0;
    QTest::newRow("text set by the program") << QStringLiteral("set") << 0;
}

void WidgetsTest::editingDone()
{
    QFETCH(QString, action);
    QFETCH(int, fired);
    WindowUnderTest test;
    TfRamivex& window = *test.window;
    QVERIFY(test.ShowActive());
    window.edX0->setFocus();
    auto* filter = window.edX0->findChild<EditingDoneFilter*>();
    QVERIFY(filter);
    QSignalSpy spy(filter, &EditingDoneFilter::editingDone);
    for (const QString& step : action.split(u' ')) {
        if (step == QStringLiteral("tab"))
            QTest::keyClick(window.edX0, Qt::Key_Tab);
        else if (step == QStringLiteral("type"))
            QTest::keyClicks(window.edX0, QStringLiteral("12"));
        else if (step == QStringLiteral("click"))
            QTest::mouseClick(window.btDraw, Qt::LeftButton);
        else if (step == QStringLiteral("enter"))
            QTest::keyClick(window.edX0, Qt::Key_Return);
        else if (step == QStringLiteral("set"))
            window.edX0->SetText(QStringLiteral("7"));
    }
    QCOMPARE(spy.count(), fired);
}

// Switching to another window takes the focus from the box only for a while: that is not the
// end of editing.
void WidgetsTest::editingDoneNotOnDeactivation()
{
    WindowUnderTest test;
    QVERIFY(test.ShowActive());
    test.window->edY0->setFocus();
    auto* filter = test.window->edY0->findChild<EditingDoneFilter*>();
    QSignalSpy spy(filter, &EditingDoneFilter::editingDone);
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    test.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(test.window.get()));
    QCOMPARE(spy.count(), 0);
    QCOMPARE(QApplication::focusWidget(), test.window->edY0);
}

void WidgetsTest::definitionBoxLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("empty") << QString() << QStringList();
    QTest::newRow("one line break") << QStringLiteral("\n") << QStringList { u""_s };
    QTest::newRow("one line") << QStringLiteral("a") << QStringList { u"a"_s };
    QTest::newRow("final line break") << QStringLiteral("a\n") << QStringList { u"a"_s };
    QTest::newRow("empty last line") << QStringLiteral("a\n\n") << QStringList { u"a"_s, u""_s };
    QTest::newRow("two lines") << QStringLiteral("a\nb") << QStringList { u"a"_s, u"b"_s };
    QTest::newRow("spaces only") << QStringLiteral("  \n") << QStringList { u"  "_s };
    QTest::newRow("no-break space kept")
        << QStringLiteral("a\u00A0b") << QStringList { QStringLiteral("a\u00A0b") };
}

void WidgetsTest::definitionBoxLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    DefinitionBox box(nullptr);
    box.setPlainText(text);
    QCOMPARE(box.Lines(), lines);
    QCOMPARE(box.LineCount(), lines.size());
    QCOMPARE(box.IsEmpty(), text.isEmpty());
}

void WidgetsTest::definitionBoxSetLinesRoundTrip_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("none") << QStringList();
    QTest::newRow("one empty line") << QStringList { u""_s };
    QTest::newRow("empty last line") << QStringList { u"a"_s, u""_s };
    QTest::newRow("two empty lines") << QStringList { u""_s, u""_s };
    QTest::newRow("definition") << KochDefinition();
}

void WidgetsTest::definitionBoxSetLinesRoundTrip()
{
    QFETCH(QStringList, lines);
    DefinitionBox box(nullptr);
    box.SetLines(lines);
    QCOMPARE(box.Lines(), lines);
    QCOMPARE(box.IsEmpty(), lines.isEmpty());
}

void WidgetsTest::definitionBoxReplaceLine()
{
    DefinitionBox box(nullptr);
    box.SetLines({ u"one"_s, u""_s, u"three"_s });
    box.ReplaceLine(1, QStringLiteral("two"));
    box.ReplaceLine(2, QString());
    QCOMPARE(box.Lines(), (QStringList { u"one"_s, u"two"_s, u""_s }));
}

void WidgetsTest::definitionBoxInsertLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("at the top") << QStringLiteral("a\nb\n") << 0
                                << QStringList { u"new"_s, u"a"_s, u"b"_s };
    QTest::newRow("between") << QStringLiteral("a\nb") << 1
                             << QStringList { u"a"_s, u"new"_s, u"b"_s };
    QTest::newRow("after a final line break")
        << QStringLiteral("a\n") << 1 << QStringList { u"a"_s, u"new"_s };
    QTest::newRow("after a last line without a break")
        << QStringLiteral("a") << 1 << QStringList { u"a"_s, u"new"_s };
    QTest::newRow("into an empty box") << QString() << 0 << QStringList { u"new"_s };
    QTest::newRow("after an empty line")
        << QStringLiteral("\n") << 1 << QStringList { u""_s, u"new"_s };
}

void WidgetsTest::definitionBoxInsertLine()
{
    QFETCH(QString, text);
    QFETCH(int, index);
    QFETCH(QStringList, lines);
    DefinitionBox box(nullptr);
    box.setPlainText(text);
    box.InsertLine(index, QStringLiteral("new"));
    QCOMPARE(box.Lines(), lines);
}

// Enter starts a line, Tab leaves the box; long lines neither wrap nor scroll.
void WidgetsTest::definitionBoxKeys()
{
    WindowUnderTest test;
    TfRamivex& window = *test.window;
    QVERIFY(test.ShowActive());
    window.edFractal->setFocus();
    QTest::keyClicks(window.edFractal, QStringLiteral("ab"));
    QTest::keyClick(window.edFractal, Qt::Key_Return);
    QTest::keyClicks(window.edFractal, QStringLiteral("c"));
    QCOMPARE(window.edFractal->Lines(), (QStringList { u"ab"_s, u"c"_s }));
    QTest::keyClick(window.edFractal, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), window.btDraw);
    QCOMPARE(window.edFractal->Lines(), (QStringList { u"ab"_s, u"c"_s }));
    QCOMPARE(window.edFractal->lineWrapMode(), QPlainTextEdit::NoWrap);
    QCOMPARE(window.edFractal->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(window.edFractal->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

void WidgetsTest::numberBoxTyping_data()
{
    QTest::addColumn<QString>("before"); // set by the program
    QTest::addColumn<QString>("typed"); // "<" is Backspace, "*" selects all
    QTest::addColumn<QString>("after");
    QTest::newRow("digits") << QString() << QStringLiteral("42") << QStringLiteral("42");
    QTest::newRow("other characters refused")
        << QString() << QStringLiteral("1a-+ 2") << QStringLiteral("12");
    QTest::newRow("at most three") << QString() << QStringLiteral("1234") << QStringLiteral("123");
    QTest::newRow("long text from the program kept")
        << QStringLiteral("99999999999") << QString() << QStringLiteral("99999999999");
    QTest::newRow("nothing added to a long text")
        << QStringLiteral("1000") << QStringLiteral("5") << QStringLiteral("1000");
    QTest::newRow("a long text can be shortened")
        << QStringLiteral("1000") << QStringLiteral("<<") << QStringLiteral("10");
    QTest::newRow("selection replaced")
        << QStringLiteral("123") << QStringLiteral("*7") << QStringLiteral("7");
}

void WidgetsTest::numberBoxTyping()
{
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(QString, after);
    WindowUnderTest test;
    NumberBox& box = *test.window->edD;
    QVERIFY(test.ShowActive());
    box.setFocus();
    box.SetText(before);
    box.end(false);
    for (const QChar c : typed) {
        if (c == u'<')
            QTest::keyClick(&box, Qt::Key_Backspace);
        else if (c == u'*')
            box.selectAll();
        else
            QTest::keyClicks(&box, QString(c));
    }
    QCOMPARE(box.Text(), after);
}

// A click leaves the check mark to the handler; a checked item is checkable and shows its
// mark, an unchecked one is a plain item.
void WidgetsTest::menuItemCheckMarks()
{
    MenuItem item(QStringLiteral("mItem"), QStringLiteral("Item"), nullptr);
    int clicks = 0;
    item.OnClick([&clicks] { ++clicks; });
    item.Click();
    QCOMPARE(clicks, 1);
    QVERIFY(!item.Checked());
    QVERIFY(!item.isCheckable());

    item.SetChecked(true);
    item.Click();
    QCOMPARE(clicks, 2);
    QVERIFY(item.Checked());
    QVERIFY(item.isChecked());

    item.OnClick([&item] { item.SetChecked(!item.Checked()); });
    item.trigger();
    QVERIFY(!item.Checked());
    QVERIFY(!item.isChecked());

    item.SetEnabled(false);
    item.Click();
    QVERIFY(!item.Checked());
}

} // namespace ramivex::testing

using ramivex::testing::WidgetsTest;
RAMIVEX_REGISTER_TEST(WidgetsTest);

#include "widgets_test.moc"

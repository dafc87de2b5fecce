// The Options and Help menus.

#include "engine/rewriting.h"
#include "ui/bitmap_view.h"
#include "ui/definition_box.h"
#include "ui/menu_item.h"
#include "ui/number_box.h"
#include "ui/tests/test_registry.h"
#include "ui/tests/window_test_support.h"

#include <QTest>

#include <map>

namespace ramivex::testing {

using namespace Qt::StringLiterals;

namespace {

// The options as one line: check marks of the three switches and four schemes, whether
// "Colored on black" can be chosen, and the scheme's two colours.
QString OptionsState(const TfRamivex& window)
{
    const auto mark = [](const MenuItem* item) { return QChar(item->Checked() ? u'x' : u'-'); };
    return QStringLiteral("swap%1 move%2 colors%3 schemes%4%5%6%7%8 draw%9 back%10")
        .arg(mark(window.mOptionsAlphabetSwapTurn))
        .arg(mark(window.mOptionsAlphabetChangeMove))
        .arg(mark(window.mOptionsAlphabetColors))
        .arg(mark(window.mOptionsDrawing1))
        .arg(mark(window.mOptionsDrawing2))
        .arg(mark(window.mOptionsDrawing3))
        .arg(mark(window.mOptionsDrawing4))
        .arg(window.mOptionsDrawing4->Enabled() ? QString() : QStringLiteral(" 4 disabled"))
        .arg(window.DrawColor(), 6, 16, QChar(u'0'))
        .arg(window.BackColor(), 6, 16, QChar(u'0'));
}

} // namespace

class OptionsTest : public QObject {
    Q_OBJECT

private slots:
    void clicks_data();
    void clicks();
    void schemeTakesEffectAtNextDrawAndNew();
    void bothAlphabetSwitches();
    void colourCodesDisabledKeepsTheText();
    void helpPages_data();
    void helpPages();
    void about();
};

void OptionsTest::clicks_data()
{
    QTest::addColumn<QString>("clicks");
    QTest::addColumn<QString>("state");
    QTest::newRow("initial") << QString()
                             << QStringLiteral(
                                    "swap- move- colorsx schemes---x draw000000 back000000");
    QTest::newRow("swap-turn") << QStringLiteral(
        "swap") << QStringLiteral("swapx move- colorsx schemes---x draw000000 back000000");
    QTest::newRow("swap-turn twice") << QStringLiteral(
        "swap swap") << QStringLiteral("swap- move- colorsx schemes---x draw000000 back000000");
    QTest::newRow("f-move") << QStringLiteral(
        "move") << QStringLiteral("swap- movex colorsx schemes---x draw000000 back000000");
    QTest::newRow("black on white") << QStringLiteral(
        "1") << QStringLiteral("swap- move- colorsx schemesx--- draw000000 backffffff");
    QTest::newRow("white on black") << QStringLiteral(
        "2") << QStringLiteral("swap- move- colorsx schemes-x-- drawffffff back000000");
    QTest::newRow("green on black") << QStringLiteral(
        "3") << QStringLiteral("swap- move- colorsx schemes--x- draw00ff00 back000000");
    QTest::newRow("back to colored") << QStringLiteral(
        "1 4") << QStringLiteral("swap- move- colorsx schemes---x draw000000 back000000");
    QTest::newRow("chosen scheme again") << QStringLiteral(
        "2 2") << QStringLiteral("swap- move- colorsx schemes-x-- drawffffff back000000");
    QTest::newRow("codes off while colored")
        << QStringLiteral("colors")
        << QStringLiteral("swap- move- colors- schemes--x- 4 disabled draw00ff00 back000000");
    QTest::newRow("codes on again: colored offered, not chosen") << QStringLiteral(
        "colors colors") << QStringLiteral("swap- move- colorsx schemes--x- draw00ff00 back000000");
    QTest::newRow("codes off while white on black")
        << QStringLiteral("2 colors")
        << QStringLiteral("swap- move- colors- schemes-x-- 4 disabled drawffffff back000000");
}

void OptionsTest::clicks()
{
    QFETCH(QString, clicks);
    QFETCH(QString, state);
    WindowUnderTest test;
    TfRamivex& window = *test.window;
    const std::map<QString, MenuItem*> items { { u"swap"_s, window.mOptionsAlphabetSwapTurn },
        { u"move"_s, window.mOptionsAlphabetChangeMove },
        { u"colors"_s, window.mOptionsAlphabetColors }, { u"1"_s, window.mOptionsDrawing1 },
        { u"2"_s, window.mOptionsDrawing2 }, { u"3"_s, window.mOptionsDrawing3 },
        { u"4"_s, window.mOptionsDrawing4 } };
    for (const QString& click : clicks.split(u' ', Qt::SkipEmptyParts))
        items.at(click)->Click();
    QCOMPARE(OptionsState(window), state);
    QVERIFY(test.dialogs.calls.empty());
}

// A scheme chosen after a drawing leaves it on screen; the next Draw and New use it.
void OptionsTest::schemeTakesEffectAtNextDrawAndNew()
{
    WindowUnderTest test;
    TfRamivex& window = *test.window;
    window.edFractal->SetLines(KochDefinition());
    window.btDrawClick();
    const Bitmap colored = window.imDraw->Picture();
    window.mOptionsDrawing2->Click();
    QVERIFY(window.imDraw->Picture() == colored);

    window.btDrawClick();
    Bitmap expected(1000, 650);
    DrawFractal(
        expected, 210, 480, 3, 3, "F++F++F", { { "", "F", "F-F++F-F" } }, 60.0, kWhite, kBlack);
    QVERIFY(window.imDraw->Picture() == expected);

    window.mOptionsDrawing1->Click();
    window.mFractalNew->Click();
    QVERIFY(window.imDraw->Picture() == ClearedPicture(kWhite));
}

// With both switches an "f" becomes "G" first, then the signs are exchanged.
void OptionsTest::bothAlphabetSwitches()
{
    WindowUnderTest test;
    TfRamivex& window = *test.window;
    window.mOptionsAlphabetChangeMove->Click();
    window.mOptionsAlphabetSwapTurn->Click();
    window.edFractal->SetLines(
        { u"origin = (500,300)"_s, u"displacement = 20"_s, u"axiom = \"F+fF-F\""_s,
            u"rules = {\"f\":\"f+F\"}"_s, u"iterations = 2"_s, u"angle = 90"_s });
    window.btDrawClick();
    QVERIFY(test.dialogs.calls.empty());
    Bitmap expected(1000, 650);
    DrawFractal(expected, 500, 300, 20, 2, "F-GF+F", { { "", "G", "G-F" } }, 90.0, kBlack, kBlack);
    QVERIFY(window.imDraw->Picture() == expected);
}

// Unchecking the colour codes leaves the text alone; its digits make the next Draw fail.
void OptionsTest::colourCodesDisabledKeepsTheText()
{
    WindowUnderTest test;
    TfRamivex& window = *test.window;
    const QStringList definition { u"origin = (500,300)"_s, u"displacement = 20"_s,
        u"axiom = \"1F\""_s, u"rules = {\"F\":\"F\"}"_s, u"iterations = 1"_s };
    window.edFractal->SetLines(definition);
    window.mOptionsAlphabetColors->Click();
    QCOMPARE(window.edFractal->Lines(), definition);
    window.btDrawClick();
    const std::vector<DialogCall> messages = test.dialogs.MessagesShown();
    QCOMPARE(messages.size(), std::size_t { 1 });
    QCOMPARE(messages[0].caption, QStringLiteral("Invalid fractal data"));
    QCOMPARE(messages[0].text, QStringLiteral("Invalid axiom alphabet: Color codes not enabled"));
}

void OptionsTest::helpPages_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("inCurrent"); // the page is in the current directory
    QTest::addColumn<bool>("installed"); // the page is among the installed data
    QTest::addColumn<bool>("fromInstalled"); // the installed page is opened
    const auto rows = [](const char* name, const char* item, const char* page) {
        const auto row = [&](const char* where, bool inCurrent, bool installed, bool opened) {
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(
                QString::fromLatin1(name), QString::fromLatin1(where))))
                << QString::fromLatin1(item) << QString::fromLatin1(page) << inCurrent << installed
                << opened;
        };
        row("nowhere", false, false, false);
        row("current only", true, false, false);
        row("installed only", false, true, true);
        row("both", true, true, false);
    };
    rows("L-Systems", "mHelpLSystems", "lsystems.html");
    rows("Help", "mHelpHelp", "ramivex.html");
}

// The page is asked for by its name in the current directory, or in the installed data
// folder when only that one has it; a missing page is asked for in the current directory.
// Nothing is reported.
void OptionsTest::helpPages()
{
    QFETCH(QString, item);
    QFETCH(QString, page);
    QFETCH(bool, inCurrent);
    QFETCH(bool, installed);
    QFETCH(bool, fromInstalled);
    TemporaryCurrentDirectory folder;
    QTemporaryDir dataFolder;
    if (inCurrent)
        QVERIFY(WriteBytes(folder.FilePath(page), "<html></html>"));
    if (installed)
        QVERIFY(WriteBytes(dataFolder.filePath(page), "<html></html>"));
    WindowUnderTest test;
    test.window->ForTesting().dataDir = dataFolder.path();
    test.window->findChild<MenuItem*>(item)->Click();
    QCOMPARE(test.dialogs.calls.size(), std::size_t { 1 });
    QCOMPARE(test.dialogs.calls[0].kind, DialogCall::Kind::OpenDocument);
    QCOMPARE(test.dialogs.calls[0].path,
        fromInstalled ? dataFolder.filePath(page) : folder.FilePath(page));
}

void OptionsTest::about()
{
    WindowUnderTest test;
    test.window->mHelpAbout->Click();
    const std::vector<DialogCall> messages = test.dialogs.MessagesShown();
    QCOMPARE(messages.size(), std::size_t { 1 });
    QCOMPARE(messages[0].caption, QStringLiteral("About \"Ramivex\""));
    QCOMPARE(messages[0].text,
        QStringLiteral("Fractals:\r\nThis program uses a basic L-System to create fractals.\r\n"
                       "\r\nVersion 1.0 (22 December 2026)"));
    QCOMPARE(messages[0].type, MessageType::Information);
    QCOMPARE(messages[0].buttons, MessageButtons::Ok);
}

} // namespace ramivex::testing

using ramivex::testing::OptionsTest;
RAMIVEX_REGISTER_TEST(OptionsTest);

#include "options_test.moc"

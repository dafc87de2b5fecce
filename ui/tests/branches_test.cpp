// Options > Alphabet > Enable branches [ ]: the switch, Draw and Fit with branches and a
// heading line, and the question when a file with branches opens while they are off.

#include "engine/definition_reader.h"
#include "engine/fit.h"
#include "engine/rewriting.h"
#include "ui/bitmap_view.h"
#include "ui/definition_box.h"
#include "ui/fault_status_line.h"
#include "ui/live_drawing.h"
#include "ui/menu_item.h"
#include "ui/number_box.h"
#include "ui/tests/test_registry.h"
#include "ui/tests/window_test_support.h"
#include "ui/ui_text.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <string>

namespace ramivex::testing {

using namespace Qt::StringLiterals;

namespace {

// The bush of "F" -> "FF+[+F-F-F]-[-F+F+F]", upright.
QStringList Bush(const QString& heading = QStringLiteral("heading = 90"))
{
    QStringList lines { u"origin = (500,640)"_s, u"displacement = 6"_s, u"axiom = \"F\""_s,
        u"rules = {\"F\":\"FF+[+F-F-F]-[-F+F+F]\"}"_s, u"iterations = 3"_s, u"angle = 22.5"_s };
    if (!heading.isEmpty())
        lines.append(heading);
    return lines;
}

// What Draw should show for `lines`, read with branches on, from the start point and with the
// step length that the text gives.
Bitmap Expected(const QStringList& lines, Colour draw, Colour back)
{
    AlphabetOptions options;
    options.branches = true;
    const FractalDefinition read = ReadDefinition(ToUtf8(lines), options);
    Bitmap expected(1000, 650);
    DrawFractal(expected,
        JobOf(read, std::stoi(*read.originX), std::stoi(*read.originY),
            std::stoi(*read.displacement), { draw, back }),
        {});
    return expected;
}

const QString kQuestion = QStringLiteral("The definition uses branches with [ and ], which need "
                                         "Options > Alphabet > Enable branches [ ]. Turn "
                                         "branches on?");

} // namespace

class BranchesTest : public QObject {
    Q_OBJECT

private slots:
    void switchIsCheckedOnlyByItsHandler();
    void draw_data();
    void draw();
    void fitKeepsTheHeading();
    void openAsksOnce_data();
    void openAsksOnce();
    void openWhileDrawingAsYouTypeDrawsWithTheAnswer();
};

void BranchesTest::switchIsCheckedOnlyByItsHandler()
{
    WindowUnderTest test;
    TfRamivex& window = *test.window;
    QVERIFY(!window.mOptionsAlphabetBranches->Checked());
    window.mOptionsAlphabetBranches->Click();
    QVERIFY(window.mOptionsAlphabetBranches->Checked());
    window.mOptionsAlphabetBranches->Click();
    QVERIFY(!window.mOptionsAlphabetBranches->Checked());
    QVERIFY(test.dialogs.calls.empty());
}

void BranchesTest::draw_data()
{
    QTest::addColumn<bool>("branches");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("message");
    QTest::newRow("bush") << true << Bush() << QString();
    QTest::newRow("bush lying") << true << Bush(QString()) << QString();
    QTest::newRow("without the switch")
        << false << Bush() << QStringLiteral("Invalid rules alphabet: Unknown symbol");
    QStringList open = Bush();
    open[3] = QStringLiteral("rules = {\"F\":\"FF+[+F-F-F-[-F+F+F]\"}");
    QTest::newRow("rule not closed")
        << true << open << QStringLiteral("Invalid rule 1 branches: [ not closed");
    QStringList closing = Bush();
    closing[2] = QStringLiteral("axiom = \"F]\"");
    QTest::newRow("axiom closes first")
        << true << closing << QStringLiteral("Invalid axiom branches: ] without [");
    QTest::newRow("bad heading") << true << Bush(QStringLiteral("heading = up"))
                                 << QStringLiteral("Invalid heading definition");
    QStringList straight { u"origin = (500,600)"_s, u"displacement = 6"_s, u"axiom = \"F\""_s,
        u"rules = {\"F\":\"FF\"}"_s, u"iterations = 5"_s, u"heading = 90"_s };
    QTest::newRow("heading without branches") << false << straight << QString();
}

// A fault of the text leaves the focus where it was (on Draw), as every fault of the text does.
void BranchesTest::draw()
{
    QFETCH(bool, branches);
    QFETCH(QStringList, lines);
    QFETCH(QString, message);
    WindowUnderTest test;
    TfRamivex& window = *test.window;
    if (branches)
        window.mOptionsAlphabetBranches->Click();
    window.mOptionsDrawing1->Click();
    QVERIFY(test.ShowActive());
    window.btDraw->setFocus();
    window.edFractal->SetLines(lines);
    window.btDrawClick();
    const std::vector<DialogCall> messages = test.dialogs.MessagesShown();
    if (message.isEmpty()) {
        QCOMPARE(messages.size(), std::size_t { 0 });
        const Bitmap expected = Expected(lines, kBlack, kWhite);
        QVERIFY(window.imDraw->Picture() == expected);
        QVERIFY(!(expected == ClearedPicture(kWhite)));
        return;
    }
    QCOMPARE(messages.size(), std::size_t { 1 });
    QCOMPARE(messages[0].caption, QStringLiteral("Invalid fractal data"));
    QCOMPARE(messages[0].text, message);
    QCOMPARE(messages[0].focusedControl, QStringLiteral("btDraw"));
}

// Fit places the upright drawing, keeps the heading line, and draws what it placed.
void BranchesTest::fitKeepsTheHeading()
{
    WindowUnderTest test;
    TfRamivex& window = *test.window;
    window.mOptionsAlphabetBranches->Click();
    window.mOptionsDrawing1->Click();
    const QStringList body = Bush().mid(2);
    window.edFractal->SetLines(body);
    window.btFitClick();
    QVERIFY(test.dialogs.calls.empty());
    const QStringList lines = window.edFractal->Lines();
    QCOMPARE(lines.back(), QStringLiteral("heading = 90"));

    AlphabetOptions options;
    options.branches = true;
    FractalJob job = JobOf(ReadDefinition(ToUtf8(body), options), 0, 0, 0, { kBlack, kWhite });
    const Fit fit = FitToArea(job);
    QCOMPARE(fit.outcome, FitOutcome::Fitted);
    job.x0 = fit.x0;
    job.y0 = fit.y0;
    job.displacement = fit.displacement;
    Bitmap drawn(1000, 650);
    DrawFractal(drawn, job, {});
    QVERIFY(window.imDraw->Picture() == drawn);
    // Lying on its side it takes another step length: the fit walks with the heading.
    FractalJob lying = job;
    lying.heading = 0.0;
    QVERIFY(FitToArea(lying).displacement != fit.displacement);
}

void BranchesTest::openAsksOnce_data()
{
    QTest::addColumn<bool>("branchesBefore");
    QTest::addColumn<QString>("axiom");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("branchesAfter");
    QTest::newRow("yes") << false << QStringLiteral("F") << int(MessageResult::Yes) << true << true;
    QTest::newRow("no") << false << QStringLiteral("F") << int(MessageResult::No) << true << false;
    QTest::newRow("closed") << false << QStringLiteral("F") << int(MessageResult::Closed) << true
                            << false;
    QTest::newRow("axiom only") << false << QStringLiteral("[G]F") << int(MessageResult::Yes)
                                << true << true;
    QTest::newRow("already on") << true << QStringLiteral("F") << int(MessageResult::Yes) << false
                                << true;
}

// The file opens whatever the answer: the question only sets the switch.
void BranchesTest::openAsksOnce()
{
    QFETCH(bool, branchesBefore);
    QFETCH(QString, axiom);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, branchesAfter);
    TemporaryCurrentDirectory folder;
    const QString path = folder.FilePath(QStringLiteral("plant.rvl"));
    QStringList lines = Bush();
    lines[2] = QStringLiteral("axiom = \"%1\"").arg(axiom);
    if (axiom != QStringLiteral("F"))
        lines[3] = QStringLiteral("rules = {\"F\":\"FF\"}");
    QVERIFY(WriteBytes(path, CrLfFile(lines)));
    WindowUnderTest test;
    TfRamivex& window = *test.window;
    if (branchesBefore)
        window.mOptionsAlphabetBranches->Click();
    test.dialogs.fileAnswers.push_back(path);
    test.dialogs.messageAnswers.push_back(static_cast<MessageResult>(answer));
    window.mFractalOpen->Click();
    QCOMPARE(window.edFractal->Lines(), lines);
    QCOMPARE(window.FractalFile(), path);
    const std::vector<DialogCall> messages = test.dialogs.MessagesShown();
    QCOMPARE(messages.size(), std::size_t { asked ? 1u : 0u });
    if (asked) {
        QCOMPARE(messages[0].caption, QStringLiteral("Open existing file"));
        QCOMPARE(messages[0].text, kQuestion);
        QCOMPARE(messages[0].type, MessageType::Information);
        QCOMPARE(messages[0].buttons, MessageButtons::YesNo);
        QCOMPARE(messages[0].defaultButton, MessageResult::Yes);
    }
    QCOMPARE(window.mOptionsAlphabetBranches->Checked(), branchesAfter);

    // A file without branches asks nothing.
    const QString plain = folder.FilePath(QStringLiteral("koch.rvl"));
    QVERIFY(WriteBytes(plain, CrLfFile(KochDefinition())));
    test.dialogs.fileAnswers.push_back(plain);
    window.mFractalOpen->Click();
    QCOMPARE(test.dialogs.MessagesShown().size(), messages.size());
}

// The redraw of the opened text may run while the question is open (a modal dialog lets the
// window's timers fire) and fail for want of branches; answering Yes draws the text again.
void BranchesTest::openWhileDrawingAsYouTypeDrawsWithTheAnswer()
{
    TemporaryCurrentDirectory folder;
    const QString path = folder.FilePath(QStringLiteral("bush.rvl"));
    const QStringList lines = Bush();
    QVERIFY(WriteBytes(path, CrLfFile(lines)));
    WindowUnderTest test;
    TfRamivex& window = *test.window;
    window.mOptionsDrawing1->Click();
    QSignalSpy drawn(window.Live(), &LiveDrawing::drawn);
    QSignalSpy faulted(window.Live(), &LiveDrawing::faulted);
    QVERIFY(test.ShowActive());
    window.mOptionsDrawWhileTyping->Click();
    QVERIFY(faulted.wait());

    bool faultedWhileAsked = false;
    test.dialogs.onMessage = [&](const DialogCall&) {
        const qsizetype before = faulted.count();
        faultedWhileAsked = QTest::qWaitFor([&] { return faulted.count() > before; });
    };
    test.dialogs.fileAnswers.push_back(path);
    test.dialogs.messageAnswers.push_back(MessageResult::Yes);
    window.mFractalOpen->Click();
    test.dialogs.onMessage = nullptr;
    QVERIFY(faultedWhileAsked);
    QVERIFY(window.mOptionsAlphabetBranches->Checked());
    QVERIFY(drawn.wait());
    QVERIFY(window.imDraw->Picture() == Expected(lines, kBlack, kWhite));
    QVERIFY(!window.lbFault->isVisible());
}

} // namespace ramivex::testing

using ramivex::testing::BranchesTest;
RAMIVEX_REGISTER_TEST(BranchesTest);

#include "branches_test.moc"

// View > Samples ...: the samples folder's definitions as thumbnails with their first comment
// lines, drawn in the background; a click or Enter opens one as Open does, Escape closes.

#include "codec/definition_file.h"
#include "engine/definition_reader.h"
#include "engine/explore_view.h"
#include "ui/definition_box.h"
#include "ui/explore_image.h"
#include "ui/menu_item.h"
#include "ui/sample_gallery.h"
#include "ui/tests/test_registry.h"
#include "ui/tests/window_test_support.h"
#include "ui/ui_text.h"

#include <QDir>
#include <QListWidget>
#include <QPointer>
#include <QTest>

namespace ramivex::testing {

using namespace Qt::StringLiterals;

namespace {

constexpr int kWaitMs = 20000;

const QString kSourceDir = QStringLiteral(RAMIVEX_SOURCE_DIR);

// The gallery View > Samples ... opened, once every thumbnail is shown; null if none opened.
SampleGallery* OpenGallery(TfRamivex& window)
{
    window.mViewSamples->Click();
    auto* gallery = window.findChild<SampleGallery*>(QStringLiteral("dlgSamples"));
    if (gallery == nullptr || !QTest::qWaitFor([&] { return gallery->AllShown(); }, kWaitMs))
        return nullptr;
    return gallery;
}

// Whether `image` holds a pixel other than its first one.
bool Inked(const QImage& image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}

int RowOf(const SampleGallery& gallery, const QString& name)
{
    const auto& samples = gallery.Samples();
    for (std::size_t i = 0; i < samples.size(); ++i)
        if (samples[i].name == name)
            return static_cast<int>(i);
    return -1;
}

QStringList FileLines(const QString& path)
{
    return FromUtf8(DecodeDefinitionFile(ReadBytes(path)).lines);
}

} // namespace

class SampleGalleryTest : public QObject {
    Q_OBJECT

private slots:
    void listsEverySampleWithItsComment_data();
    void listsEverySampleWithItsComment();
    void thumbnailIsTheWholeView();
    void chosenOpensAsOpenDoes_data();
    void chosenOpensAsOpenDoes();
    void faultyFilesShowTheirMessage();
    void escapeCloses();
};

// Every shipped sample (found in the installed data folder, as the current folder has none)
// gets a thumbnail with ink: the plants' branches, the textbook's letters and the random ones'
// seeds are applied as Open applies them. Each item names its file and its first comment.
void SampleGalleryTest::listsEverySampleWithItsComment_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("comment");
    QTest::newRow("koch") << u"koch-curve.rvl"_s
                          << u"Koch curve: every straight step grows a triangular bump, five "
                             "times over."_s;
    QTest::newRow("branches")
        << u"bush.rvl"_s
        << u"Bush by edge rewriting: every step doubles and sprouts two bent shoots."_s;
    QTest::newRow("seed") << u"random-bush.rvl"_s
                          << u"Random bush: five stems whose buds branch one of three ways, "
                             "picked anew for each bud."_s;
    QTest::newRow("letters") << u"textbook-pentaplexity.rvl"_s
                             << FirstCommentLine(FileLines(
                                    kSourceDir + u"/samples/textbook-pentaplexity.rvl"_s));
}

void SampleGalleryTest::listsEverySampleWithItsComment()
{
    QFETCH(QString, name);
    QFETCH(QString, comment);
    TemporaryCurrentDirectory current;
    WindowUnderTest test;
    TfRamivex& window = *test.window;
    window.ForTesting().dataDir = kSourceDir;
    SampleGallery* gallery = OpenGallery(window);
    QVERIFY(gallery != nullptr);
    QCOMPARE(gallery->windowTitle(), u"Samples"_s);

    const QStringList shipped
        = QDir(kSourceDir + u"/samples"_s).entryList({ u"*.rvl"_s }, QDir::Files, QDir::Name);
    QVERIFY(shipped.size() >= 30);
    QCOMPARE(gallery->List()->count(), shipped.size());
    const qreal ratio = gallery->devicePixelRatioF();
    for (const SampleThumbnail& sample : gallery->Samples()) {
        QVERIFY2(shipped.contains(sample.name), qPrintable(sample.name));
        QVERIFY2(sample.message.isEmpty(), qPrintable(sample.name + u": "_s + sample.message));
        QCOMPARE(sample.image.size(), (QSizeF(SampleGallery::kThumbnailSize) * ratio).toSize());
        QVERIFY2(Inked(sample.image), qPrintable(sample.name));
        QVERIFY2(!sample.comment.isEmpty(), qPrintable(sample.name));
    }

    const int row = RowOf(*gallery, name);
    QVERIFY(row >= 0);
    QCOMPARE(gallery->Samples()[static_cast<std::size_t>(row)].comment, comment);
    QCOMPARE(gallery->List()->item(row)->text(), name + u'\n' + comment);
    gallery->close();
}

// A thumbnail is the engine's whole view of the definition at the thumbnail's size, in the
// scheme chosen, with branches on as Open's question would turn them on.
void SampleGalleryTest::thumbnailIsTheWholeView()
{
    TemporaryCurrentDirectory current;
    WindowUnderTest test;
    TfRamivex& window = *test.window;
    window.ForTesting().dataDir = kSourceDir;
    window.mOptionsDrawing1->Click();
    SampleGallery* gallery = OpenGallery(window);
    QVERIFY(gallery != nullptr);
    const int row = RowOf(*gallery, u"fractal-plant.rvl"_s);
    QVERIFY(row >= 0);
    const QImage& shown = gallery->Samples()[static_cast<std::size_t>(row)].image;

    AlphabetOptions alphabet;
    alphabet.branches = true;
    const FractalJob job = JobOf(
        ReadDefinition(ToUtf8(FileLines(kSourceDir + u"/samples/fractal-plant.rvl"_s)), alphabet),
        0, 0, 0, kColourSchemes[0]);
    PathBox box;
    QCOMPARE(WholePathBox(job, box), DrawOutcome::Finished);
    QImage expected;
    QCOMPARE(DrawExploreImage(expected, job, WholeView(box, shown.width(), shown.height())),
        DrawOutcome::Finished);
    QCOMPARE(shown.convertToFormat(QImage::Format_RGB32),
        expected.convertToFormat(QImage::Format_RGB32));
    gallery->close();
}

// A click or Enter closes the gallery and opens the file as Open does: the file becomes the
// current one, its text fills the box, and the question about branches is asked.
void SampleGalleryTest::chosenOpensAsOpenDoes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<bool>("asksForBranches");
    QTest::newRow("click") << u"fractal-plant.rvl"_s << false << true;
    QTest::newRow("enter") << u"koch-snowflake.rvl"_s << true << false;
}

void SampleGalleryTest::chosenOpensAsOpenDoes()
{
    QFETCH(QString, name);
    QFETCH(bool, byKey);
    QFETCH(bool, asksForBranches);
    TemporaryCurrentDirectory current;
    WindowUnderTest test;
    TfRamivex& window = *test.window;
    window.ForTesting().dataDir = kSourceDir;
    QVERIFY(test.ShowActive());
    window.edFractal->SetLines(KochDefinition());
    QPointer<SampleGallery> gallery = OpenGallery(window);
    QVERIFY(gallery);
    QVERIFY(gallery->isVisible());
    const int row = RowOf(*gallery, name);
    QVERIFY(row >= 0);
    QListWidget& list = *gallery->List();
    if (byKey) {
        list.setCurrentRow(row);
        QTest::keyClick(&list, Qt::Key_Return);
    } else {
        list.scrollToItem(list.item(row));
        QTest::mouseClick(
            list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(row)).center());
    }
    QTRY_VERIFY_WITH_TIMEOUT(gallery.isNull(), kWaitMs);

    const QString path = QDir(kSourceDir + u"/samples"_s).absoluteFilePath(name);
    QCOMPARE(window.FractalFile(), path);
    QCOMPARE(window.edFractal->Lines(), FileLines(path));
    QCOMPARE(window.FractalDir(), kSourceDir + u"/samples/"_s);
    const auto messages = test.dialogs.MessagesShown();
    QCOMPARE(messages.size(), asksForBranches ? std::size_t { 1 } : std::size_t { 0 });
    if (asksForBranches) {
        QCOMPARE(messages[0].caption, u"Open existing file"_s);
        QVERIFY(messages[0].text.contains(u"Turn branches on?"_s));
        QVERIFY(window.mOptionsAlphabetBranches->Checked());
    }
}

// Files that cannot be read or drawn show the message the window would give for them in the
// thumbnail's place, and the others are drawn.
void SampleGalleryTest::faultyFilesShowTheirMessage()
{
    TemporaryCurrentDirectory current;
    QVERIFY(QDir(current.Path()).mkdir(u"samples"_s));
    const QString folder = current.FilePath(u"samples"_s);
    QVERIFY(WriteBytes(
        folder + u"/a-good.rvl"_s, CrLfFile(QStringList { u"# Good"_s } + KochDefinition())));
    QVERIFY(WriteBytes(folder + u"/b-fault.rvl"_s,
        CrLfFile({ u"# No axiom"_s, u"rules = {\"F\":\"FF\"}"_s, u"iterations = 2"_s,
            u"angle = 90"_s })));
    QVERIFY(WriteBytes(folder + u"/c-large.rvl"_s, std::string(17 * 1024 * 1024, '#')));
    QVERIFY(WriteBytes(folder + u"/d-empty.rvl"_s, std::string()));
    QVERIFY(WriteBytes(folder + u"/e-deep.rvl"_s,
        CrLfFile({ u"axiom = \"F\""_s, u"rules = {\"F\":\"[F]\"}"_s, u"iterations = 6000000"_s,
            u"angle = 90"_s })));
    QVERIFY(WriteBytes(folder + u"/notes.txt"_s, "not a definition"));

    WindowUnderTest test;
    TfRamivex& window = *test.window;
    SampleGallery* gallery = OpenGallery(window);
    QVERIFY(gallery != nullptr);
    const auto& samples = gallery->Samples();
    QCOMPARE(samples.size(), std::size_t { 5 });
    QCOMPARE(samples[0].name, u"a-good.rvl"_s);
    QVERIFY(samples[0].message.isEmpty());
    QVERIFY(Inked(samples[0].image));
    const QString messages[] = {
        u"Missing or invalid axiom definition"_s,
        u"The file \"c-large.rvl\" could not be read: The file is larger than 16 MB."_s,
        u"Missing fractal definition (L-System)"_s,
        u"Too many iterations: drawing this fractal would need more than 256 MB of memory"_s,
    };
    for (std::size_t i = 1; i < 5; ++i) {
        QCOMPARE(samples[i].message, messages[i - 1]);
        QVERIFY(samples[i].image.isNull());
        QCOMPARE(gallery->List()->item(static_cast<int>(i))->toolTip(), messages[i - 1]);
    }
    QCOMPARE(samples[1].comment, u"No axiom"_s);
    QVERIFY(test.dialogs.calls.empty());
    gallery->close();
}

void SampleGalleryTest::escapeCloses()
{
    TemporaryCurrentDirectory current;
    WindowUnderTest test;
    TfRamivex& window = *test.window;
    window.ForTesting().dataDir = kSourceDir;
    QVERIFY(test.ShowActive());
    window.edFractal->SetLines(KochDefinition());
    window.mViewSamples->Click();
    QPointer<SampleGallery> gallery
        = window.findChild<SampleGallery*>(QStringLiteral("dlgSamples"));
    QVERIFY(gallery);
    // At once, while thumbnails may still be drawn: closing stops them.
    QTest::keyClick(gallery->List(), Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(gallery.isNull(), kWaitMs);
    QVERIFY(window.FractalFile().isEmpty());
    QCOMPARE(window.edFractal->Lines(), KochDefinition());
    QVERIFY(test.dialogs.calls.empty());
}

RAMIVEX_REGISTER_TEST(SampleGalleryTest);

} // namespace ramivex::testing

#include "sample_gallery_test.moc"

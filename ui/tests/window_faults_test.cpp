// Faults provoked for real: saves that cannot be written, files that cannot or should not be
// read, command-line files that are no files, and definitions at the limits of their numbers.
// After each the user's files are as they were, one dialog says what failed, and the window
// goes on working.

#include "codec/file_access_testing.h"
#include "codec/testing/fault_scenes.h"
#include "engine/rewriting.h"
#include "ui/bitmap_view.h"
#include "ui/definition_box.h"
#include "ui/menu_item.h"
#include "ui/number_box.h"
#include "ui/tests/test_registry.h"
#include "ui/tests/window_test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace ramivex::testing {

using namespace Qt::StringLiterals;

namespace {

const QString kOpenCaption = QStringLiteral("Open existing file");
const QString kSaveCaption = QStringLiteral("Save file as");
const QString kPictureCaption = QStringLiteral("Save picture as");
const QString kRootSkip
    = QStringLiteral("Running as root, which ignores file permissions: the fault cannot occur");

const std::string kOldBytes = "# the user's own file, which no failed save may touch\r\n";

// Every entry of `folder`, hidden ones included, with what it holds: a file's bytes, a link's
// target, a folder's entries. A failed save must leave this unchanged: the old file intact,
// no temporary file left.
QMap<QString, QString> Snapshot(const QString& folder)
{
    QMap<QString, QString> entries;
    const QFileInfoList infos = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& info : infos) {
        if (info.isSymLink())
            entries[info.fileName()] = QStringLiteral("link to ") + info.symLinkTarget();
        else if (info.isDir())
            entries[info.fileName()] = QStringLiteral("folder of ")
                + QDir(info.filePath())
                      .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                      .join(u',');
        else if (info.isFile())
            entries[info.fileName()] = QString::fromLatin1(
                QByteArray::fromStdString(ReadBytes(info.filePath())).toHex());
        else
            entries[info.fileName()] = QStringLiteral("special file");
    }
    return entries;
}

// The messages of `dialogs` that reported an error.
std::vector<DialogCall> Errors(const ScriptedDialogs& dialogs)
{
    std::vector<DialogCall> errors;
    for (const DialogCall& call : dialogs.MessagesShown()) {
        if (call.type == MessageType::Error)
            errors.push_back(call);
    }
    return errors;
}

// The last temporary file the writer was about to rename, and what it held then.
std::string interruptedTemporary;
std::string interruptedBytes;

std::string InterruptBeforeRename(const std::string& temporaryPath)
{
    interruptedTemporary = temporaryPath;
    interruptedBytes = ReadBytes(QString::fromStdString(temporaryPath));
    return "the save was interrupted";
}

enum class SaveFault { ReadOnlyFolder, DeviceLink, LinkLoop, FullDevice, Folder, Interrupted };

// A folder "work" holding the user's old file and a target that cannot be written, for one
// fault; everything that the fault changed is undone at the end.
class SaveFaultScene {
public:
    SaveFaultScene(const TemporaryCurrentDirectory& current, SaveFault fault, const QString& suffix)
        : folder(current.FilePath(QStringLiteral("work")))
        , old(folder + QStringLiteral("/old") + suffix)
        , fault_(fault)
    {
        QDir().mkdir(folder);
        switch (fault) {
        case SaveFault::ReadOnlyFolder:
            if (testing::RunsAsRoot()) {
                skip = kRootSkip;
                return;
            }
            target = old;
            reason = QStringLiteral("Permission denied");
            break;
        case SaveFault::DeviceLink:
            target = folder + QStringLiteral("/full") + suffix;
            testing::LinkToFullDevice(target.toStdString());
            reason = QStringLiteral("Not a regular file");
            break;
        case SaveFault::LinkLoop:
            target = folder + QStringLiteral("/loop") + suffix;
            if (::symlink(qPrintable(QStringLiteral("loop") + suffix), qPrintable(target)) != 0)
                skip = QStringLiteral("The link could not be made");
            reason = QStringLiteral("Too many levels of symbolic links");
            break;
        case SaveFault::FullDevice:
            smallFileSystem_.emplace(folder.toStdString(), 16);
            if (!smallFileSystem_->Mounted()) {
                skip = QStringLiteral("A small file system cannot be mounted here: %1")
                           .arg(QString::fromStdString(smallFileSystem_->Failure()));
                return;
            }
            target = old;
            reason = QStringLiteral("No space left on device");
            break;
        case SaveFault::Folder:
            target = folder + QStringLiteral("/d") + suffix;
            QDir().mkpath(target + QStringLiteral("/inside"));
            reason = QStringLiteral("Is a directory");
            break;
        case SaveFault::Interrupted:
            target = old;
            reason = QStringLiteral("the save was interrupted");
            previousHook_ = SetBeforeRenameHookForTesting(InterruptBeforeRename);
            interruptedTemporary.clear();
            interruptedBytes.clear();
            break;
        }
        if (!WriteBytes(old, kOldBytes))
            skip = QStringLiteral("The old file could not be made");
        if (fault == SaveFault::FullDevice && !smallFileSystem_->Fill())
            skip = QStringLiteral("The small file system could not be filled");
        if (fault == SaveFault::ReadOnlyFolder)
            testing::MakeReadOnly(folder.toStdString());
        // The overwrite question comes for every target that exists and is no folder.
        question = QFileInfo::exists(target) && !QFileInfo(target).isDir();
    }

    ~SaveFaultScene()
    {
        testing::MakeWritable(folder.toStdString());
        smallFileSystem_.reset();
        if (fault_ == SaveFault::Interrupted)
            SetBeforeRenameHookForTesting(previousHook_);
    }

    SaveFaultScene(const SaveFaultScene&) = delete;
    SaveFaultScene& operator=(const SaveFaultScene&) = delete;

    QString folder;
    QString old;
    QString target;
    QString reason;
    bool question = false;
    QString skip; // why the fault cannot be provoked here; empty when it can

private:
    SaveFault fault_;
    std::optional<testing::SmallFileSystem> smallFileSystem_;
    BeforeRenameHook previousHook_ = nullptr;
};

void AddSaveFaultRows()
{
    QTest::addColumn<int>("fault");
    QTest::newRow("read-only folder") << static_cast<int>(SaveFault::ReadOnlyFolder);
    QTest::newRow("link to /dev/full") << static_cast<int>(SaveFault::DeviceLink);
    QTest::newRow("link loop") << static_cast<int>(SaveFault::LinkLoop);
    QTest::newRow("full file system") << static_cast<int>(SaveFault::FullDevice);
    QTest::newRow("folder") << static_cast<int>(SaveFault::Folder);
    QTest::newRow("interrupted before the rename") << static_cast<int>(SaveFault::Interrupted);
}

// After a failed save of `scene`: the overwrite question if the target existed, then exactly
// one error naming the file and the reason.
void CheckSaveReported(
    const ScriptedDialogs& dialogs, const QString& caption, const SaveFaultScene& scene)
{
    const std::vector<DialogCall> messages = dialogs.MessagesShown();
    QCOMPARE(messages.size(), std::size_t { scene.question ? 2u : 1u });
    if (scene.question)
        QCOMPARE(
            messages[0].text, QStringLiteral("File already exists! Do you want to override it?"));
    const DialogCall& error = messages.back();
    QCOMPARE(error.caption, caption);
    QCOMPARE(error.type, MessageType::Error);
    QCOMPARE(error.text,
        QStringLiteral("The file \"%1\" could not be written: %2.")
            .arg(scene.target, scene.reason));
}

enum class OpenFault { Folder, Missing, Unreadable, DevZero, DevNull, Pipe, Huge };

// Makes `path` into the thing that cannot be read; an empty result, or why it cannot be made.
QString MakeUnreadable(OpenFault fault, const QString& path)
{
    const QByteArray local = path.toLocal8Bit();
    switch (fault) {
    case OpenFault::Folder:
        QDir().mkdir(path);
        break;
    case OpenFault::Missing:
        break;
    case OpenFault::Unreadable:
        if (::geteuid() == 0)
            return kRootSkip;
        if (!WriteBytes(path, CrLfFile(KochDefinition())))
            return QStringLiteral("The file could not be made");
        ::chmod(local.constData(), 0);
        break;
    case OpenFault::DevZero:
        QFile::link(QStringLiteral("/dev/zero"), path);
        break;
    case OpenFault::DevNull:
        QFile::link(QStringLiteral("/dev/null"), path);
        break;
    case OpenFault::Pipe:
        if (::mkfifo(local.constData(), 0644) != 0)
            return QStringLiteral("A named pipe cannot be made here");
        break;
    case OpenFault::Huge: {
        // Sparse: it takes no room, but reading it would take 100 MB.
        if (!WriteBytes(path, CrLfFile(KochDefinition()))
            || ::truncate(local.constData(), 100 * 1024 * 1024) != 0)
            return QStringLiteral("The large file could not be made");
        break;
    }
    }
    return {};
}

void AddOpenFaultRows()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("folder") << static_cast<int>(OpenFault::Folder) << QStringLiteral("d.rvl")
                            << QStringLiteral("Is a directory");
    QTest::newRow("missing file") << static_cast<int>(OpenFault::Missing)
                                  << QStringLiteral("missing.rvl")
                                  << QStringLiteral("No such file or directory");
    QTest::newRow("unreadable file")
        << static_cast<int>(OpenFault::Unreadable) << QStringLiteral("locked.rvl")
        << QStringLiteral("Permission denied");
    QTest::newRow("link to /dev/zero")
        << static_cast<int>(OpenFault::DevZero) << QStringLiteral("x.rvl")
        << QStringLiteral("Not a regular file");
    QTest::newRow("named pipe") << static_cast<int>(OpenFault::Pipe) << QStringLiteral("pipe.rvl")
                                << QStringLiteral("Not a regular file");
    QTest::newRow("100 MB file") << static_cast<int>(OpenFault::Huge) << QStringLiteral("huge.rvl")
                                 << QStringLiteral("The file is larger than 16 MB");
}

// The window still does its work: a valid definition typed into the box draws, and nothing
// is reported.
void CheckDrawsAgain(WindowUnderTest& test)
{
    TfRamivex& window = *test.window;
    const std::size_t before = test.dialogs.MessagesShown().size();
    window.edFractal->SetLines(KochDefinition());
    window.btDrawClick();
    QCOMPARE(test.dialogs.MessagesShown().size(), before);
    QVERIFY(window.DrawnPicture());
    QVERIFY(window.DrawnPicture()->result.finished);
    QVERIFY(!(window.imDraw->Picture() == ClearedPicture(kBlack)));
}

// A definition line "name = value" where value is `digits` digits long and worth `tail`.
QString LongNumber(int digits, const QString& tail)
{
    return QString(digits - static_cast<int>(tail.size()), u'0') + tail;
}

QStringList WithLine(QStringList lines, int index, const QString& line)
{
    lines[index] = line;
    return lines;
}

} // namespace

class WindowFaultsTest : public QObject {
    Q_OBJECT

private slots:
    void saveAsFailure_data();
    void saveAsFailure();
    void savePictureFailure_data();
    void savePictureFailure();
    void saveFollowsDanglingLink_data();
    void saveFollowsDanglingLink();
    void openFailure_data();
    void openFailure();
    void openDefinedResult_data();
    void openDefinedResult();
    void commandLineFileIsNoFile_data();
    void commandLineFileIsNoFile();
    void extremeDefinition_data();
    void extremeDefinition();
    void endlessDrawingCancellable_data();
    void endlessDrawingCancellable();
};

void WindowFaultsTest::saveAsFailure_data()
{
    AddSaveFaultRows();
}

// Save As fails: the old file and its folder stay byte for byte, the text stays, the chosen
// name is the current one and the dialogs still start where they did. A later save to a
// sound place works.
void WindowFaultsTest::saveAsFailure()
{
    QFETCH(int, fault);
    TemporaryCurrentDirectory current;
    const SaveFaultScene scene(current, static_cast<SaveFault>(fault), QStringLiteral(".rvl"));
    if (!scene.skip.isEmpty())
        QSKIP(qPrintable(scene.skip));
    const QMap<QString, QString> before = Snapshot(scene.folder);
    WindowUnderTest test;
    TfRamivex& window = *test.window;
    const QString startDir = window.FractalDir();
    window.edFractal->SetLines(KochDefinition());
    test.dialogs.fileAnswers.push_back(scene.target);
    if (scene.question)
        test.dialogs.messageAnswers.push_back(MessageResult::Yes);

    window.mFractalSaveAs->Click();

    CheckSaveReported(test.dialogs, kSaveCaption, scene);
    QCOMPARE(Snapshot(scene.folder), before);
    QCOMPARE(ReadBytes(scene.old), kOldBytes);
    if (static_cast<SaveFault>(fault) == SaveFault::Interrupted) {
        // The temporary file was complete when the save was cut short, and is gone now.
        QCOMPARE(interruptedBytes, CrLfFile(KochDefinition()));
        QVERIFY(!QFileInfo::exists(QString::fromStdString(interruptedTemporary)));
    }
    QCOMPARE(window.edFractal->Lines(), KochDefinition());
    QCOMPARE(window.FractalFile(), scene.target);
    QCOMPARE(window.FractalDir(), startDir);

    // The save is no longer cut short.
    SetBeforeRenameHookForTesting(nullptr);
    const QString sound = current.FilePath(QStringLiteral("sound.rvl"));
    test.dialogs.fileAnswers.push_back(sound);
    window.mFractalSaveAs->Click();
    QCOMPARE(Errors(test.dialogs).size(), std::size_t { 1 });
    QCOMPARE(ReadBytes(sound), CrLfFile(KochDefinition()));
    QCOMPARE(window.FractalDir(), current.Path());
}

void WindowFaultsTest::savePictureFailure_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("suffix");
    for (const QString& suffix : { QStringLiteral(".png"), QStringLiteral(".svg") }) {
        const QByteArray type = suffix.mid(1).toUpper().toLatin1();
        QTest::addRow("%s, read-only folder", type.constData())
            << static_cast<int>(SaveFault::ReadOnlyFolder) << suffix;
        QTest::addRow("%s, link to /dev/full", type.constData())
            << static_cast<int>(SaveFault::DeviceLink) << suffix;
        QTest::addRow("%s, link loop", type.constData())
            << static_cast<int>(SaveFault::LinkLoop) << suffix;
        QTest::addRow("%s, full file system", type.constData())
            << static_cast<int>(SaveFault::FullDevice) << suffix;
        QTest::addRow("%s, folder", type.constData())
            << static_cast<int>(SaveFault::Folder) << suffix;
        QTest::addRow("%s, interrupted before the rename", type.constData())
            << static_cast<int>(SaveFault::Interrupted) << suffix;
    }
}

// Save Picture As fails in the same places in the same way; the picture stays shown and can
// still be saved.
void WindowFaultsTest::savePictureFailure()
{
    QFETCH(int, fault);
    QFETCH(QString, suffix);
    TemporaryCurrentDirectory current;
    const SaveFaultScene scene(current, static_cast<SaveFault>(fault), suffix);
    if (!scene.skip.isEmpty())
        QSKIP(qPrintable(scene.skip));
    const QMap<QString, QString> before = Snapshot(scene.folder);
    WindowUnderTest test;
    TfRamivex& window = *test.window;
    window.edFractal->SetLines(KochDefinition());
    window.btDrawClick();
    const Bitmap shown = window.imDraw->Picture();
    test.dialogs.fileAnswers.push_back(scene.target);
    if (scene.question)
        test.dialogs.messageAnswers.push_back(MessageResult::Yes);

    window.mFractalSavePicture->Click();

    CheckSaveReported(test.dialogs, kPictureCaption, scene);
    QCOMPARE(Snapshot(scene.folder), before);
    QCOMPARE(ReadBytes(scene.old), kOldBytes);
    QVERIFY(window.imDraw->Picture() == shown);
    QVERIFY(window.mFractalSavePicture->Enabled());
    QVERIFY(window.PictureDir().isEmpty());
    QCOMPARE(window.edFractal->Lines(), KochDefinition());
    QVERIFY(window.FractalFile().isEmpty());

    // The save is no longer cut short.
    SetBeforeRenameHookForTesting(nullptr);
    const QString sound = current.FilePath(QStringLiteral("sound") + suffix);
    test.dialogs.fileAnswers.push_back(sound);
    window.mFractalSavePicture->Click();
    QCOMPARE(Errors(test.dialogs).size(), std::size_t { 1 });
    QVERIFY(ReadBytes(sound).starts_with(suffix == QStringLiteral(".png") ? "\x89PNG" : "<?xml"));
}

void WindowFaultsTest::saveFollowsDanglingLink_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QByteArray>("start"); // how the saved file begins
    QTest::newRow("Save As") << QStringLiteral(".rvl") << QByteArray("origin = ");
    QTest::newRow("Save Picture As, PNG") << QStringLiteral(".png") << QByteArray("\x89PNG");
    QTest::newRow("Save Picture As, SVG") << QStringLiteral(".svg") << QByteArray("<?xml");
}

// A link whose file does not exist yet is followed, as a shell redirect does: the file is
// made where the link points, without the overwrite question, and the link stays.
void WindowFaultsTest::saveFollowsDanglingLink()
{
    QFETCH(QString, suffix);
    QFETCH(QByteArray, start);
    TemporaryCurrentDirectory current;
    QVERIFY(QDir().mkdir(current.FilePath(QStringLiteral("sub"))));
    const QString link = current.FilePath(QStringLiteral("link") + suffix);
    QCOMPARE(::symlink(qPrintable(QStringLiteral("sub/made") + suffix), qPrintable(link)), 0);
    WindowUnderTest test;
    TfRamivex& window = *test.window;
    window.edFractal->SetLines(KochDefinition());
    window.btDrawClick();
    test.dialogs.fileAnswers.push_back(link);

    if (suffix == QStringLiteral(".rvl"))
        window.mFractalSaveAs->Click();
    else
        window.mFractalSavePicture->Click();

    QVERIFY(test.dialogs.MessagesShown().empty());
    QVERIFY(QFileInfo(link).isSymLink());
    QVERIFY(ReadBytes(current.FilePath(QStringLiteral("sub/made") + suffix))
                .starts_with(start.toStdString()));
}

void WindowFaultsTest::openFailure_data()
{
    AddOpenFaultRows();
}

// Open of something that is no readable definition file: one error naming it and why, no
// wait for a pipe's writer, no read of a huge file; the window was cleared before the read,
// keeps the chosen name and its dialogs' folder, and goes on working.
void WindowFaultsTest::openFailure()
{
    QFETCH(int, fault);
    QFETCH(QString, name);
    QFETCH(QString, reason);
    TemporaryCurrentDirectory current;
    const QString path = current.FilePath(name);
    if (const QString skip = MakeUnreadable(static_cast<OpenFault>(fault), path); !skip.isEmpty())
        QSKIP(qPrintable(skip));
    WindowUnderTest test;
    TfRamivex& window = *test.window;
    window.edFractal->SetLines(KochDefinition());
    window.btDrawClick();
    const QString startDir = window.FractalDir();
    test.dialogs.fileAnswers.push_back(path);

    window.mFractalOpen->Click();

    const std::vector<DialogCall> messages = test.dialogs.MessagesShown();
    QCOMPARE(messages.size(), std::size_t { 1 });
    QCOMPARE(messages[0].caption, kOpenCaption);
    QCOMPARE(messages[0].type, MessageType::Error);
    QCOMPARE(messages[0].text,
        QStringLiteral("The file \"%1\" could not be read: %2.").arg(path, reason));
    QVERIFY(window.edFractal->IsEmpty());
    QCOMPARE((QStringList { window.edX0->Text(), window.edY0->Text(), window.edD->Text() }),
        (QStringList { u""_s, u""_s, u""_s }));
    QVERIFY(window.imDraw->Picture() == ClearedPicture(kBlack));
    QCOMPARE(window.FractalFile(), path);
    QCOMPARE(window.FractalDir(), startDir);
    CheckDrawsAgain(test);
}

void WindowFaultsTest::openDefinedResult_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("invalid"); // byte sequences reported; 0: no dialog
    QTest::newRow("empty file") << QByteArray() << QStringList() << 0;
    // The start of a PNG image: a stray high byte, control characters, NUL bytes, line ends.
    QTest::newRow("binary file") << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\x80\xFF\0\x01", 20)
                                 << QStringList { QStringLiteral("\uFFFDPNG"),
                                        QStringLiteral("\x1A"), QString(3, QChar(u'\0')),
                                        QStringLiteral("IHDR\uFFFD\uFFFD") + QChar(u'\0')
                                            + QChar(u'\x01') }
                                 << 3;
    // "axiom" in UTF-16 LE with its mark, cut in the middle of a code unit.
    QTest::newRow("UTF-16 LE, odd number of bytes") << QByteArray("\xFF\xFE"
                                                                  "a\0x\0\r\0\n\0F",
        11) << QStringList { QStringLiteral("ax"), QStringLiteral("\uFFFD") }
                                                    << 1;
}

// Files that can be read but hold no definition give a defined text; bytes that are not
// valid in the file's encoding are reported once, and the window goes on working.
void WindowFaultsTest::openDefinedResult()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QFETCH(int, invalid);
    TemporaryCurrentDirectory current;
    const QString path = current.FilePath(QStringLiteral("odd.rvl"));
    QVERIFY(WriteBytes(path, bytes.toStdString()));
    WindowUnderTest test;
    TfRamivex& window = *test.window;
    test.dialogs.fileAnswers.push_back(path);

    window.mFractalOpen->Click();

    QCOMPARE(window.edFractal->Lines(), lines);
    const std::vector<DialogCall> messages = test.dialogs.MessagesShown();
    QCOMPARE(messages.size(), std::size_t { invalid > 0 ? 1u : 0u });
    if (invalid > 0) {
        QCOMPARE(messages[0].caption, kOpenCaption);
        QCOMPARE(messages[0].type, MessageType::Warning);
        QCOMPARE(messages[0].text,
            QStringLiteral("The file \"%1\" holds %2 byte sequence(s) that are not valid in its "
                           "encoding. They are shown as the replacement character \uFFFD, and "
                           "saving the definition writes that character in their place.")
                .arg(path)
                .arg(invalid));
    }
    QCOMPARE(window.FractalFile(), path);
    QCOMPARE(window.FractalDir(), current.Path() + u'/');

    // Drawing such a text is refused in one dialog, with nothing drawn.
    window.btDrawClick();
    QCOMPARE(Errors(test.dialogs).size(), std::size_t { 1 });
    QVERIFY(!window.DrawnPicture());
    CheckDrawsAgain(test);
}

void WindowFaultsTest::commandLineFileIsNoFile_data()
{
    AddOpenFaultRows();
    QTest::newRow("link to /dev/null")
        << static_cast<int>(OpenFault::DevNull) << QStringLiteral("null.rvl")
        << QStringLiteral("Not a regular file");
}

// A command-line file that cannot be read is reported once when the window is first shown;
// the window stays empty and usable, its dialogs start where they would.
void WindowFaultsTest::commandLineFileIsNoFile()
{
    QFETCH(int, fault);
    QFETCH(QString, name);
    QFETCH(QString, reason);
    TemporaryCurrentDirectory current;
    const QString path = current.FilePath(name);
    if (const QString skip = MakeUnreadable(static_cast<OpenFault>(fault), path); !skip.isEmpty())
        QSKIP(qPrintable(skip));
    WindowUnderTest test({ path });
    TfRamivex& window = *test.window;
    const QString startDir = window.FractalDir();

    QVERIFY(test.ShowActive());

    const std::vector<DialogCall> messages = test.dialogs.MessagesShown();
    QCOMPARE(messages.size(), std::size_t { 1 });
    QCOMPARE(messages[0].caption, kOpenCaption);
    QCOMPARE(messages[0].type, MessageType::Error);
    QCOMPARE(messages[0].text,
        QStringLiteral("The file \"%1\" could not be read: %2.").arg(path, reason));
    QVERIFY(!window.OpenOnActivate());
    QVERIFY(window.edFractal->IsEmpty());
    QCOMPARE(window.FractalFile(), path);
    QCOMPARE(window.FractalDir(), startDir);
    CheckDrawsAgain(test);
}

void WindowFaultsTest::extremeDefinition_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("caption"); // empty: it draws
    QTest::addColumn<QString>("message");
    // When not empty, a definition whose drawing must be the same picture.
    QTest::addColumn<QStringList>("samePictureAs");
    const QString kMaxInt = QStringLiteral("2147483647");
    const QStringList square { QStringLiteral("origin = (300,500)"),
        QStringLiteral("displacement = 200"), QStringLiteral("axiom = \"F+F+F+F\""),
        QStringLiteral("rules = {\"F\":\"F\"}"), QStringLiteral("iterations = 1"),
        QStringLiteral("angle = 90") };
    const QStringList koch = KochDefinition();

    QTest::newRow("2147483647 iterations of rules that do not grow")
        << WithLine(square, 4, QStringLiteral("iterations = ") + kMaxInt) << QString() << QString()
        << square;
    QTest::newRow("2147483647 iterations of a rule that grows")
        << WithLine(koch, 4, QStringLiteral("iterations = ") + kMaxInt)
        << QStringLiteral("Invalid fractal data")
        << QStringLiteral(
               "Too many iterations: drawing this fractal would need more than 256 MB of memory")
        << QStringList();
    QTest::newRow("displacement 2147483647")
        << WithLine(koch, 1, QStringLiteral("displacement = ") + kMaxInt) << QString() << QString()
        << QStringList();
    QTest::newRow("displacement 2147483648")
        << WithLine(koch, 1, QStringLiteral("displacement = 2147483648"))
        << QStringLiteral("Invalid drawing data")
        << QStringLiteral("Displacement must be greater than 1") << QStringList();
    QTest::newRow("angle of 250 digits")
        << WithLine(koch, 5, QStringLiteral("angle = ") + LongNumber(250, QStringLiteral("60")))
        << QString() << QString() << koch;
    QTest::newRow("angle of 250 nines")
        << WithLine(koch, 5, QStringLiteral("angle = ") + QString(250, u'9')) << QString()
        << QString() << QStringList();
    QTest::newRow("angle of 256 digits")
        << WithLine(koch, 5, QStringLiteral("angle = ") + LongNumber(256, QStringLiteral("60")))
        << QStringLiteral("Invalid fractal data") << QStringLiteral("Missing or invalid angle")
        << QStringList();
}

// Numbers at the limits either draw in full, or are refused in one dialog before anything is
// drawn; none exhausts the memory or runs without end.
void WindowFaultsTest::extremeDefinition()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, caption);
    QFETCH(QString, message);
    QFETCH(QStringList, samePictureAs);
    WindowUnderTest test;
    TfRamivex& window = *test.window;
    window.edFractal->SetLines(lines);

    window.btDrawClick();

    const std::vector<DialogCall> messages = test.dialogs.MessagesShown();
    QVERIFY(test.dialogs.progress.empty() || !test.dialogs.progress[0].cancelled);
    if (!caption.isEmpty()) {
        QCOMPARE(messages.size(), std::size_t { 1 });
        QCOMPARE(messages[0].caption, caption);
        QCOMPARE(messages[0].text, message);
        QCOMPARE(messages[0].type, MessageType::Error);
        QVERIFY(!window.DrawnPicture());
        QVERIFY(window.imDraw->Picture() == ClearedPicture(kBlack));
        CheckDrawsAgain(test);
        return;
    }
    QVERIFY(messages.empty());
    QVERIFY(window.DrawnPicture());
    QVERIFY(window.DrawnPicture()->result.finished);
    QVERIFY(!(window.imDraw->Picture() == ClearedPicture(kBlack)));
    if (!samePictureAs.isEmpty()) {
        const Bitmap drawn = window.imDraw->Picture();
        window.edFractal->SetLines(samePictureAs);
        window.btDrawClick();
        QVERIFY(window.imDraw->Picture() == drawn);
    }
}

void WindowFaultsTest::endlessDrawingCancellable_data()
{
    QTest::addColumn<int>("iterations");
    QTest::newRow("hours (20 iterations)") << 20;
    QTest::newRow("2^63 symbols (31 iterations)") << 31;
    QTest::newRow("more symbols than a count holds (40 iterations)") << 40;
}

// A drawing that would not end in a lifetime is cancelled from its progress dialog; the area
// keeps what was drawn, and the window goes on working.
void WindowFaultsTest::endlessDrawingCancellable()
{
    QFETCH(int, iterations);
    WindowUnderTest test;
    TfRamivex& window = *test.window;
    window.ForTesting().progressDelayMs = 0;
    test.dialogs.cancelAtUpdate = 1;
    window.edFractal->SetLines(SquaresDefinition(iterations));

    window.btDrawClick();

    QVERIFY(test.dialogs.MessagesShown().empty());
    QCOMPARE(test.dialogs.progress.size(), std::size_t { 1 });
    QVERIFY(test.dialogs.progress[0].cancelled);
    QVERIFY(test.dialogs.progress[0].closed);
    QVERIFY(window.DrawnPicture());
    QVERIFY(!window.DrawnPicture()->result.finished);
    QVERIFY(window.mFractalSavePicture->Enabled());

    test.dialogs.cancelAtUpdate = 0;
    CheckDrawsAgain(test);
}

} // namespace ramivex::testing

using ramivex::testing::WindowFaultsTest;
RAMIVEX_REGISTER_TEST(WindowFaultsTest);

#include "window_faults_test.moc"

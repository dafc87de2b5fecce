#include "ui/qt_dialogs.h"

#include "codec/file_names.h"

#include <QColorDialog>
#include <QDateTime>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ramivex {

namespace {

enum class FileDialogKind { Open, Save };

// The width an item view needs for a column of one line `text`: the text and the margins the
// style keeps on either side of an item's text.
int ItemWidth(const QWidget& view, const QString& text)
{
    const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    return view.fontMetrics().horizontalAdvance(text) + 2 * margin + 2;
}

// Qt's own file dialog sizes its Size, Type and Date Modified columns for short texts, and at
// some screen scales cuts what they show ("287...tes" for "287 bytes"). Each of those
// columns is made as wide as its header and the texts it is likely to show, again once the
// folder is listed as wide as what it does show, the places beside the list as wide as their
// names, and the dialog as wide as all of them (within the screen). Widths are only ever
// widened: those the user chose stay.
class FileColumns final {
public:
    explicit FileColumns(QFileDialog& dialog)
        : dialog_(dialog)
        , tree_(dialog.findChild<QTreeView*>(QStringLiteral("treeView")))
        , places_(dialog.findChild<QListView*>(QStringLiteral("sidebar")))
        , splitter_(dialog.findChild<QSplitter*>(QStringLiteral("splitter")))
    {
        if (!tree_ || tree_->header()->count() < 4)
            return;
        const QLocale locale = QLocale::system();
        const QDateTime late(QDate(2000, 12, 28), QTime(23, 58, 58));
        const QStringList likely[] = {
            { locale.formattedDataSize(1023), locale.formattedDataSize(1023 * 1000 + 999) },
            { QMimeDatabase().mimeTypeForName(QStringLiteral("text/plain")).comment(),
                QMimeDatabase().mimeTypeForName(QStringLiteral("image/svg+xml")).comment() },
            { locale.toString(late, QLocale::ShortFormat) },
        };
        for (int column = 1; column <= 3; ++column)
            for (const QString& text : likely[column - 1])
                Widen(column, ItemWidth(*tree_, text));
        if (auto* model = dialog.findChild<QFileSystemModel*>())
            QObject::connect(model, &QFileSystemModel::directoryLoaded, &dialog, [this] {
                for (int column = 1; column <= 3; ++column)
                    Widen(column,
                        static_cast<const QAbstractItemView*>(tree_)->sizeHintForColumn(column));
                FitDialog();
            });
    }

    // Widens the dialog until its list shows every column whole and the places their names.
    void FitDialog()
    {
        if (!tree_)
            return;
        int placesMissing = 0;
        if (places_ && splitter_ && splitter_->count() == 2 && splitter_->widget(0) == places_) {
            const int wanted = static_cast<const QAbstractItemView*>(places_)->sizeHintForColumn(0)
                + 2 * places_->frameWidth();
            placesMissing = std::max(0, wanted - places_->width());
        }
        QHeaderView* header = tree_->header();
        int wanted = 0;
        for (int column = 0; column < header->count(); ++column)
            if (!header->isSectionHidden(column))
                wanted += column == header->count() - 1
                    ? std::max(header->sectionSizeHint(column), lastWidth_)
                    : header->sectionSize(column);
        // The frame, and room for the vertical scroll bar whether it shows yet or not.
        const int frame = 2 * tree_->frameWidth()
            + tree_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tree_);
        const int missing = std::max(0, wanted + frame - tree_->width()) + placesMissing;
        if (missing <= 0)
            return;
        int width = dialog_.width() + missing;
        if (const QScreen* screen = dialog_.screen())
            width = std::min(width, screen->availableGeometry().width());
        QList<int> sizes = splitter_ ? splitter_->sizes() : QList<int>();
        dialog_.resize(std::max(width, dialog_.width()), dialog_.height());
        if (placesMissing > 0 && sizes.size() == 2) {
            // The places take what they miss; the list the rest of the new width.
            const int total = splitter_->width() - splitter_->handleWidth();
            sizes[0] += placesMissing;
            sizes[1] = std::max(0, total - sizes[0]);
            splitter_->setSizes(sizes);
        }
    }

private:
    void Widen(int column, int width)
    {
        QHeaderView* header = tree_->header();
        width = std::max(width, header->sectionSizeHint(column));
        if (column == header->count() - 1)
            lastWidth_ = std::max(lastWidth_, width);
        if (header->sectionSize(column) < width)
            header->resizeSection(column, width);
    }

    QFileDialog& dialog_;
    QTreeView* tree_;
    QListView* places_; // the places beside the list: "Computer", the home folder
    QSplitter* splitter_;
    int lastWidth_ = 0; // what the last column needs, which may stretch to the view's width
};

std::optional<FileChoice> RunFileDialog(
    QWidget* parent, const FileDialogRequest& request, FileDialogKind kind)
{
    QFileDialog dialog(parent, request.title, request.directory, request.filter);
    dialog.setAcceptMode(
        kind == FileDialogKind::Open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // The open dialog takes names of files that do not exist; the command reports them.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // Qt would add the suffix to every chosen name without a dot, also to an existing file
    // picked from the list; the open dialog adds it only to a name that names no file.
    if (kind == FileDialogKind::Save)
        dialog.setDefaultSuffix(request.defaultSuffix);
    const QStringList filters = request.filter.split(QStringLiteral(";;"));
    if (!filters.isEmpty())
        dialog.selectNameFilter(filters.front());
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    FileColumns columns(dialog);
    dialog.ensurePolished();
    dialog.adjustSize();
    columns.FitDialog();
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    QString chosen = dialog.selectedFiles().front();
    if (kind == FileDialogKind::Open && !request.defaultSuffix.isEmpty()
        && FileExtension(chosen.toStdString()).empty() && !QFileInfo::exists(chosen))
        chosen += u'.' + request.defaultSuffix;
    return FileChoice { chosen,
        std::max(0, static_cast<int>(filters.indexOf(dialog.selectedNameFilter()))) };
}

std::optional<QString> PathOf(const std::optional<FileChoice>& choice)
{
    if (!choice)
        return std::nullopt;
    return choice->path;
}

constexpr int kProgressSteps = 1000;

// A small dialog: the text, a bar and a Cancel button. Cancel, Escape and its close button
// all reject it, and the first rejection runs the cancel handler. It is not modal: the window
// refuses input itself while its task runs, and a modal dialog would also keep the window's
// close button from working, which is to cancel the task.
class QtProgressDialog final : public ProgressDialog {
public:
    QtProgressDialog(QWidget* parent, const QString& caption, const QString& text,
        std::function<void()> onCancel)
        : dialog_(new QDialog(parent))
    {
        dialog_->setObjectName(QStringLiteral("progressDialog"));
        dialog_->setWindowTitle(caption);
        label_ = new QLabel(text, dialog_);
        label_->setObjectName(QStringLiteral("progressText"));
        label_->setTextFormat(Qt::PlainText);
        label_->setMinimumWidth(380);
        bar_ = new QProgressBar(dialog_);
        bar_->setObjectName(QStringLiteral("progressBar"));
        bar_->setRange(0, kProgressSteps);
        bar_->setTextVisible(false);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, dialog_);
        auto* layout = new QVBoxLayout(dialog_);
        layout->addWidget(label_);
        layout->addWidget(bar_);
        layout->addWidget(buttons);
        layout->setSizeConstraint(QLayout::SetFixedSize);
        QObject::connect(buttons, &QDialogButtonBox::rejected, dialog_, &QDialog::reject);
        QObject::connect(dialog_, &QDialog::rejected, dialog_,
            [onCancel = std::move(onCancel), cancelled = false]() mutable {
                if (!cancelled && onCancel) {
                    cancelled = true;
                    onCancel();
                }
            });
        dialog_->show();
    }

    ~QtProgressDialog() override { delete dialog_.data(); }

    void Update(const QString& text, double fraction) override
    {
        if (!dialog_)
            return;
        label_->setText(text);
        bar_->setValue(
            static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * kProgressSteps)));
    }

private:
    QPointer<QDialog> dialog_;
    QLabel* label_;
    QProgressBar* bar_;
};

QMessageBox::Icon IconOf(MessageType type)
{
    switch (type) {
    case MessageType::Warning:
        return QMessageBox::Warning;
    case MessageType::Error:
        return QMessageBox::Critical;
    case MessageType::Information:
        return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButton ButtonOf(MessageResult result)
{
    switch (result) {
    case MessageResult::Ok:
        return QMessageBox::Ok;
    case MessageResult::Yes:
        return QMessageBox::Yes;
    case MessageResult::No:
        return QMessageBox::No;
    case MessageResult::Closed:
        break;
    }
    return QMessageBox::NoButton;
}

} // namespace

std::optional<QString> QtDialogs::OpenFile(const FileDialogRequest& request)
{
    return PathOf(RunFileDialog(parent_, request, FileDialogKind::Open));
}

std::optional<QString> QtDialogs::SaveFile(const FileDialogRequest& request)
{
    return PathOf(RunFileDialog(parent_, request, FileDialogKind::Save));
}

std::optional<FileChoice> QtDialogs::SaveFileOfType(const FileDialogRequest& request)
{
    FileDialogRequest withoutSuffix = request;
    withoutSuffix.defaultSuffix.clear();
    return RunFileDialog(parent_, withoutSuffix, FileDialogKind::Save);
}

std::unique_ptr<ProgressDialog> QtDialogs::ShowProgress(
    const QString& caption, const QString& text, std::function<void()> onCancel)
{
    return std::make_unique<QtProgressDialog>(parent_, caption, text, std::move(onCancel));
}

MessageResult QtDialogs::Message(const QString& caption, const QString& text, MessageType type,
    MessageButtons buttons, MessageResult defaultButton)
{
    QString shownText = text;
    shownText.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QMessageBox::StandardButtons standardButtons = buttons == MessageButtons::YesNo
        ? QMessageBox::Yes | QMessageBox::No
        : QMessageBox::StandardButtons(QMessageBox::Ok);
    QMessageBox box(IconOf(type), caption, shownText, standardButtons, parent_);
    box.setTextFormat(Qt::PlainText);
    if (const QMessageBox::StandardButton button = ButtonOf(defaultButton);
        standardButtons.testFlag(button))
        box.setDefaultButton(button);
    switch (box.exec()) {
    case QMessageBox::Ok:
        return MessageResult::Ok;
    case QMessageBox::Yes:
        return MessageResult::Yes;
    case QMessageBox::No:
        return MessageResult::No;
    default:
        return MessageResult::Closed;
    }
}

void QtDialogs::OpenDocument(const QString& absolutePath)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(absolutePath));
}

std::optional<Colour> QtDialogs::ChooseColour(const QString& caption, Colour initial)
{
    const QColor chosen = QColorDialog::getColor(
        QColor(RedOf(initial), GreenOf(initial), BlueOf(initial)), parent_, caption);
    if (!chosen.isValid())
        return std::nullopt;
    return static_cast<Colour>(chosen.red()) | static_cast<Colour>(chosen.green()) << 8
        | static_cast<Colour>(chosen.blue()) << 16;
}

} // namespace ramivex

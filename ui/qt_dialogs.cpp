#include "ui/qt_dialogs.h"

#include "codec/file_names.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ramivex {

namespace {

enum class FileDialogKind { Open, Save };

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

} // namespace ramivex

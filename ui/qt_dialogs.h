#pragma once

#include "ui/dialogs.h"

#include <QPointer>
#include <QWidget>

namespace ramivex {

// The dialogs on Qt: QFileDialog, QMessageBox, a small progress dialog and QDesktopServices.
class QtDialogs final : public Dialogs {
public:
    // The window the dialogs are modal to; may be set later, and may be null.
    void SetParent(QWidget* parent) { parent_ = parent; }

    std::optional<QString> OpenFile(const FileDialogRequest& request) override;
    std::optional<QString> SaveFile(const FileDialogRequest& request) override;
    std::optional<FileChoice> SaveFileOfType(const FileDialogRequest& request) override;
    std::unique_ptr<ProgressDialog> ShowProgress(
        const QString& caption, const QString& text, std::function<void()> onCancel) override;
    MessageResult Message(const QString& caption, const QString& text, MessageType type,
        MessageButtons buttons, MessageResult defaultButton) override;
    void OpenDocument(const QString& absolutePath) override;
    std::optional<Colour> ChooseColour(const QString& caption, Colour initial) override;

private:
    QPointer<QWidget> parent_;
};

} // namespace ramivex

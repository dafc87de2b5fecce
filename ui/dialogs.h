#pragma once

#include "engine/colour.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace ramivex {

// What a file dialog is opened with.
struct FileDialogRequest {
    QString title;
    QString directory; // start directory; empty means the platform's default folder
    QString fileName; // the name proposed in the dialog's name field
    QString filter; // Qt filter string; its first entry is the one selected
    // Without the dot. The save dialog adds it to a chosen name without a dot; the open
    // dialog adds it to a chosen name without an extension that names no file.
    QString defaultSuffix;
};

// What a save dialog with several file types gives back.
struct FileChoice {
    QString path; // the chosen file's full path, as typed or picked
    int filterIndex = 0; // the entry of the request's filter selected when the user accepted
};

// A progress dialog with a Cancel button, open for as long as the object lives, above the
// window. The window takes no input while its task runs (it refuses that itself), but it
// repaints, and closing it cancels the task.
class ProgressDialog {
public:
    virtual ~ProgressDialog() = default;

    // Shows `text` (lines separated by "\n") and a bar filled to `fraction` (0 to 1).
    virtual void Update(const QString& text, double fraction) = 0;
};

enum class MessageType { Warning, Error, Information };

enum class MessageButtons { Ok, YesNo };

// Closed means the dialog was dismissed without pressing one of its buttons.
enum class MessageResult { Ok, Yes, No, Closed };

// Everything modal the window shows, and the one call into the desktop. The window reaches
// the user only through this interface, so that every handler runs in a test without a
// dialog blocking it.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // The chosen file's full path, or nullopt when the user cancels. The open dialog does not
    // insist that the file exist.
    virtual std::optional<QString> OpenFile(const FileDialogRequest& request) = 0;

    // The chosen file's full path, or nullopt when the user cancels. The dialog itself never
    // asks before replacing a file.
    virtual std::optional<QString> SaveFile(const FileDialogRequest& request) = 0;

    // The same, reporting also which entry of the filter was selected, for dialogs that save
    // one of several file types. The dialog adds no suffix of its own.
    virtual std::optional<FileChoice> SaveFileOfType(const FileDialogRequest& request) = 0;

    // Opens a progress dialog with `caption` and `text`. `onCancel` runs on the GUI thread when
    // the user presses Cancel or closes the dialog, at most once.
    virtual std::unique_ptr<ProgressDialog> ShowProgress(
        const QString& caption, const QString& text, std::function<void()> onCancel)
        = 0;

    // A modal message dialog. `text` may hold CR LF line breaks.
    virtual MessageResult Message(const QString& caption, const QString& text, MessageType type,
        MessageButtons buttons, MessageResult defaultButton)
        = 0;

    // Asks the desktop to open the document at `absolutePath` with its associated program.
    // Whether that succeeds is not reported.
    virtual void OpenDocument(const QString& absolutePath) = 0;

    // A colour chooser showing `initial`: the colour chosen, or nullopt when the user cancels
    // (as here, for dialogs that choose none).
    virtual std::optional<Colour> ChooseColour(
        [[maybe_unused]] const QString& caption, [[maybe_unused]] Colour initial)
    {
        return std::nullopt;
    }
};

} // namespace ramivex

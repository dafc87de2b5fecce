#pragma once

#include "ui/dialogs.h"

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace ramivex::testing {

// One call of the window into its dialogs, with the answer it got.
struct DialogCall {
    enum class Kind { OpenFile, SaveFile, SaveFileOfType, Message, OpenDocument };
    Kind kind;
    FileDialogRequest request {}; // file dialogs
    QString caption {}; // messages
    QString text {};
    MessageType type = MessageType::Information;
    MessageButtons buttons = MessageButtons::Ok;
    MessageResult defaultButton = MessageResult::Ok;
    QString path {}; // OpenDocument
    QString focusedControl {}; // object name of the widget that had the focus when it opened
};

// A progress dialog the window opened, with every text it showed.
struct ProgressRecord {
    QString caption {};
    std::vector<QString> texts {}; // the text it opened with, then those of every update
    std::vector<double> fractions {}; // of every update
    bool cancelled = false;
    bool closed = false; // the window has closed it
};

// Dialogs that answer from a script and record every call. A file dialog without a scripted
// answer is cancelled; a message without one is answered with its default button.
class ScriptedDialogs final : public Dialogs {
public:
    std::deque<std::optional<QString>> fileAnswers;
    // The filter entry selected in SaveFileOfType, one per answered call; 0 when none is left.
    std::deque<int> filterAnswers;
    std::deque<MessageResult> messageAnswers;
    // The answers of the colour chooser in turn; none left cancels it.
    std::deque<std::optional<Colour>> colourAnswers;
    std::vector<DialogCall> calls;
    // Runs while a message is open, before it is answered, as the user's time in front of a
    // modal dialog: a test may let the window's timers fire there.
    std::function<void(const DialogCall& call)> onMessage;

    // Progress dialogs are recorded apart from the calls, since whether one opens depends on
    // how long the work takes. Cancel is pressed at the update numbered cancelAtUpdate (1 is
    // the first; 0 never). onProgressOpen runs as a dialog opens, before it is recorded;
    // onProgressUpdate runs at every update, after the cancel.
    std::vector<ProgressRecord> progress;
    int cancelAtUpdate = 0;
    std::function<void()> onProgressOpen;
    std::function<void(int update)> onProgressUpdate;

    std::optional<QString> OpenFile(const FileDialogRequest& request) override;
    std::optional<QString> SaveFile(const FileDialogRequest& request) override;
    std::optional<FileChoice> SaveFileOfType(const FileDialogRequest& request) override;
    std::unique_ptr<ProgressDialog> ShowProgress(
        const QString& caption, const QString& text, std::function<void()> onCancel) override;
    MessageResult Message(const QString& caption, const QString& text, MessageType type,
        MessageButtons buttons, MessageResult defaultButton) override;
    void OpenDocument(const QString& absolutePath) override;

    std::optional<Colour> ChooseColour(const QString&, Colour) override
    {
        if (colourAnswers.empty())
            return std::nullopt;
        const std::optional<Colour> answer = colourAnswers.front();
        colourAnswers.pop_front();
        return answer;
    }

    std::vector<DialogCall> MessagesShown() const;

private:
    std::optional<QString> NextFileAnswer();
};

} // namespace ramivex::testing

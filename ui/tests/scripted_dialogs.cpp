#include "ui/tests/scripted_dialogs.h"

#include <QApplication>
#include <QWidget>

namespace ramivex::testing {

namespace {

QString FocusedControl()
{
    const QWidget* focused = QApplication::focusWidget();
    return focused ? focused->objectName() : QString();
}

class ScriptedProgress final : public ProgressDialog {
public:
    ScriptedProgress(ScriptedDialogs& dialogs, std::size_t record, std::function<void()> onCancel)
        : dialogs_(dialogs)
        , record_(record)
        , onCancel_(std::move(onCancel))
    {
    }

    ~ScriptedProgress() override { Record().closed = true; }

    void Update(const QString& text, double fraction) override
    {
        Record().texts.push_back(text);
        Record().fractions.push_back(fraction);
        const int update = static_cast<int>(Record().fractions.size());
        if (update == dialogs_.cancelAtUpdate && !Record().cancelled) {
            Record().cancelled = true;
            onCancel_();
        }
        if (dialogs_.onProgressUpdate)
            dialogs_.onProgressUpdate(update);
    }

private:
    ProgressRecord& Record() { return dialogs_.progress[record_]; }

    ScriptedDialogs& dialogs_;
    std::size_t record_;
    std::function<void()> onCancel_;
};

} // namespace

std::optional<QString> ScriptedDialogs::NextFileAnswer()
{
    if (fileAnswers.empty())
        return std::nullopt;
    const bool answered = fileAnswers.front().has_value();
    const QString answer = answered ? *fileAnswers.front() : QString();
    fileAnswers.pop_front();
    if (!answered)
        return std::nullopt;
    return answer;
}

std::optional<QString> ScriptedDialogs::OpenFile(const FileDialogRequest& request)
{
    calls.push_back({ .kind = DialogCall::Kind::OpenFile, .request = request });
    return NextFileAnswer();
}

std::optional<QString> ScriptedDialogs::SaveFile(const FileDialogRequest& request)
{
    calls.push_back({ .kind = DialogCall::Kind::SaveFile, .request = request });
    return NextFileAnswer();
}

std::optional<FileChoice> ScriptedDialogs::SaveFileOfType(const FileDialogRequest& request)
{
    calls.push_back({ .kind = DialogCall::Kind::SaveFileOfType, .request = request });
    const std::optional<QString> path = NextFileAnswer();
    int filter = 0;
    if (!filterAnswers.empty()) {
        filter = filterAnswers.front();
        filterAnswers.pop_front();
    }
    if (!path)
        return std::nullopt;
    return FileChoice { *path, filter };
}

std::unique_ptr<ProgressDialog> ScriptedDialogs::ShowProgress(
    const QString& caption, const QString& text, std::function<void()> onCancel)
{
    if (onProgressOpen)
        onProgressOpen();
    progress.push_back({ .caption = caption, .texts = { text } });
    return std::make_unique<ScriptedProgress>(*this, progress.size() - 1, std::move(onCancel));
}

MessageResult ScriptedDialogs::Message(const QString& caption, const QString& text,
    MessageType type, MessageButtons buttons, MessageResult defaultButton)
{
    calls.push_back({ .kind = DialogCall::Kind::Message,
        .caption = caption,
        .text = text,
        .type = type,
        .buttons = buttons,
        .defaultButton = defaultButton,
        .focusedControl = FocusedControl() });
    if (onMessage) {
        const DialogCall call = calls.back();
        onMessage(call);
    }
    if (messageAnswers.empty())
        return defaultButton;
    const MessageResult answer = messageAnswers.front();
    messageAnswers.pop_front();
    return answer;
}

void ScriptedDialogs::OpenDocument(const QString& absolutePath)
{
    calls.push_back({ .kind = DialogCall::Kind::OpenDocument, .path = absolutePath });
}

std::vector<DialogCall> ScriptedDialogs::MessagesShown() const
{
    std::vector<DialogCall> messages;
    for (const DialogCall& call : calls) {
        if (call.kind == DialogCall::Kind::Message)
            messages.push_back(call);
    }
    return messages;
}

} // namespace ramivex::testing

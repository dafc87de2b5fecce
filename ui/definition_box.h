#pragma once

#include <QPlainTextEdit>
#include <QStringList>

namespace ramivex {

// The multi-line box that holds the definition text, seen as a list of lines: the text split
// at its line breaks, where the empty last line that a final line break leaves is not a line
// of its own, so an empty box has no lines. No word wrap, no scroll bars; Tab moves the focus
// and Enter starts a new line. Its frame lies on the outermost whole device pixels it covers,
// so it shows at every scale, also where its logical edges fall between device pixels.
class DefinitionBox final : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit DefinitionBox(QWidget* parent);

    // True when the box holds not a single character, not even a line break.
    bool IsEmpty() const;

    QStringList Lines() const;
    qsizetype LineCount() const;

    // Replaces every line; each line is followed by a line break, as a loaded file's text is.
    void SetLines(const QStringList& lines);

    // Replaces the text of one line (0-based, below LineCount()); the other lines and their
    // order stay.
    void ReplaceLine(qsizetype index, const QString& text);

    // Inserts a line before line `index` (0-based, at most LineCount(); LineCount() appends
    // it); the other lines and their order stay.
    void InsertLine(qsizetype index, const QString& text);

    // Removes all lines.
    void ClearLines() { clear(); }

protected:
    bool event(QEvent* event) override;

private:
    void PaintFrame();
};

} // namespace ramivex

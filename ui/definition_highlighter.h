#pragma once

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

class QTextDocument;

namespace ramivex {

// Colours the parts of a definition as the reader sees them: the key before the first "=" of
// a line, quoted strings, numerals, and comments from the first "#" to the end of the line.
// Only the look of the text changes: its characters, the cursor and the undo history stay.
class DefinitionHighlighter final : public QSyntaxHighlighter {
    Q_OBJECT

public:
    // The colours of the parts.
    static constexpr QRgb kKeyColour = 0xFF00008B;
    static constexpr QRgb kStringColour = 0xFF8B0000;
    static constexpr QRgb kNumberColour = 0xFF006400;
    static constexpr QRgb kCommentColour = 0xFF808080;

    explicit DefinitionHighlighter(QObject* parent);

protected:
    void highlightBlock(const QString& text) override;

private:
    QTextCharFormat key_;
    QTextCharFormat string_;
    QTextCharFormat number_;
    QTextCharFormat comment_;
};

} // namespace ramivex

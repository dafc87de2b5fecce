#include "ui/definition_highlighter.h"

namespace ramivex {

namespace {

// Colour only: a change of weight or style could change the widths of the characters.
QTextCharFormat Coloured(QRgb colour)
{
    QTextCharFormat format;
    format.setForeground(QColor::fromRgb(colour));
    return format;
}

bool IsDigit(QChar symbol)
{
    return symbol >= u'0' && symbol <= u'9';
}

} // namespace

DefinitionHighlighter::DefinitionHighlighter(QObject* parent)
    : QSyntaxHighlighter(parent)
    , key_(Coloured(kKeyColour))
    , string_(Coloured(kStringColour))
    , number_(Coloured(kNumberColour))
    , comment_(Coloured(kCommentColour))
{
}

// Each line on its own, as the reader reads it: a string never runs past its line, and a "#"
// ends the line even inside quotes.
void DefinitionHighlighter::highlightBlock(const QString& text)
{
    const qsizetype comment = text.indexOf(u'#');
    const qsizetype end = comment < 0 ? text.size() : comment;
    if (comment >= 0)
        setFormat(static_cast<int>(comment), static_cast<int>(text.size() - comment), comment_);

    const qsizetype equals = text.left(end).indexOf(u'=');
    qsizetype at = 0;
    if (equals > 0) {
        setFormat(0, static_cast<int>(equals), key_);
        at = equals + 1;
    }
    while (at < end) {
        if (text[at] == u'"') {
            const qsizetype close = text.indexOf(u'"', at + 1);
            const qsizetype stop = close < 0 || close >= end ? end : close + 1;
            setFormat(static_cast<int>(at), static_cast<int>(stop - at), string_);
            at = stop;
        } else if (IsDigit(text[at])) {
            qsizetype stop = at;
            while (stop < end && (IsDigit(text[stop]) || text[stop] == u'.' || text[stop] == u','))
                ++stop;
            setFormat(static_cast<int>(at), static_cast<int>(stop - at), number_);
            at = stop;
        } else {
            ++at;
        }
    }
}

} // namespace ramivex

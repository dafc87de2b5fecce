#include "ui/definition_box.h"

#include <QPainter>
#include <QStyleOptionFrame>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace ramivex {

DefinitionBox::DefinitionBox(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
}

bool DefinitionBox::IsEmpty() const
{
    return document()->isEmpty();
}

// Each block of the document is one line; its text is taken raw, so that no character (a
// no-break space, for instance) is exchanged on the way.
QStringList DefinitionBox::Lines() const
{
    QStringList lines;
    if (IsEmpty())
        return lines;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines.append(block.text());
    if (lines.size() > 1 && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

qsizetype DefinitionBox::LineCount() const
{
    return Lines().size();
}

void DefinitionBox::SetLines(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines) {
        text += line;
        text += u'\n';
    }
    setPlainText(text);
}

void DefinitionBox::ReplaceLine(qsizetype index, const QString& text)
{
    const QTextBlock block = document()->findBlockByNumber(static_cast<int>(index));
    if (!block.isValid() || block.text() == text)
        return;
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(text);
}

void DefinitionBox::InsertLine(qsizetype index, const QString& text)
{
    if (index < LineCount()) {
        QTextCursor cursor(document()->findBlockByNumber(static_cast<int>(index)));
        cursor.insertText(text + u'\n');
        return;
    }
    // At the end: behind the final line break if there is one, else after a new one.
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    if (IsEmpty() || document()->lastBlock().text().isEmpty())
        cursor.insertText(text + u'\n');
    else
        cursor.insertText(u'\n' + text);
}

// The box's own paint event draws its frame; the text is painted by the viewport.
bool DefinitionBox::event(QEvent* event)
{
    if (event->type() != QEvent::Paint)
        return QPlainTextEdit::event(event);
    PaintFrame();
    return true;
}

// The style's frame, drawn in units of whole device pixels (one unit is the integer part of
// the scale, at least one pixel) from the first device pixel the box covers, over a base that
// fills the units inside the outermost ones, where the viewport may leave a device pixel
// uncovered. Where the scale is an integer this is the frame the style draws on the box.
void DefinitionBox::PaintFrame()
{
    QPainter painter(this);
    const QTransform toDevice = painter.deviceTransform();
    const QRectF exact = toDevice.mapRect(QRectF(rect()));
    const QRect target(QPoint(qRound(exact.left()), qRound(exact.top())),
        QPoint(qRound(exact.right()) - 1, qRound(exact.bottom()) - 1));
    const int unit = std::max(1, static_cast<int>(std::floor(toDevice.m11() + 1e-9)));
    if (target.width() < unit || target.height() < unit)
        return;
    // World coordinates in units from the target's corner: p * S * T * D^-1 * W * B = p * S * T,
    // as the device transform D is W * B.
    painter.setWorldTransform(QTransform::fromScale(unit, unit)
        * QTransform::fromTranslate(target.left(), target.top()) * toDevice.inverted()
        * painter.worldTransform());
    QStyleOptionFrame option;
    initStyleOption(&option);
    option.rect = QRect(0, 0, target.width() / unit, target.height() / unit);
    painter.fillRect(option.rect.adjusted(1, 1, -1, -1), palette().base());
    style()->drawControl(QStyle::CE_ShapedFrame, &option, &painter, this);
}

} // namespace ramivex

#include "symbolcell.h"

#include "symbolmarks.h"

#include <QPainter>
#include <QStyleOptionFrame>

namespace korvalin {

namespace {

// Marks are drawn in texts up to this length, many times what a cell shows; a
// longer text (pasted, up to 32767 characters) is drawn as Qt draws it, so
// that its repaints do not measure every character.
constexpr qsizetype MarkedLengthLimit = 64;

// QLineEdit's cursor rectangle starts this far left of the caret.
constexpr int CaretInCursorRect = 5;

// What QLineEdit lays out: it draws the C0 controls but tab as spaces.
QString laidOut(QString text)
{
    for (QChar& c : text)
        if (c.unicode() < 0x20 && c != u'\t')
            c = u' ';
    return text;
}

} // namespace

void SymbolCell::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    const QString shown = text();
    if (shown.size() > MarkedLengthLimit || echoMode() != Normal)
        return;
    const QString marked = withVisibleMarks(shown);
    if (marked == shown)
        return;

    // QLineEdit has no way to draw other characters than it holds, so the marks
    // are painted over its own drawing, where it lays the characters out. Where
    // that is follows from the caret, which also takes in any sideways scroll.
    const QFontMetrics metrics = fontMetrics();
    const QString layout = laidOut(shown);
    const QRect caret = cursorRect();
    int x = caret.x() + CaretInCursorRect - metrics.horizontalAdvance(layout.left(cursorPosition()));
    const int top = caret.y();
    const int height = metrics.height();

    QStyleOptionFrame panel;
    initStyleOption(&panel);
    QPainter painter(this);
    painter.setClipRect(
        style()->subElementRect(QStyle::SE_LineEditContents, &panel, this).marginsRemoved(textMargins()));
    const int selStart = hasFocus() && hasSelectedText() ? selectionStart() : -1;
    const int selEnd = selStart < 0 ? -1 : selStart + int(selectedText().size());
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const int advance = metrics.horizontalAdvance(layout.at(i));
        if (marked.at(i) != shown.at(i)) {
            const bool selected = i >= selStart && i < selEnd;
            // Off with the empty box Qt draws for a character no font has; the
            // first pixel column stays, where the caret may stand.
            if (layout.at(i) != u' ')
                painter.fillRect(QRect(x + 1, top, advance - 1, height),
                                 palette().color(selected ? QPalette::Highlight : QPalette::Base));
            painter.setPen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
            painter.drawText(QPoint(x, top + metrics.ascent()), QString(marked.at(i)));
        }
        x += advance;
    }
}

} // namespace korvalin

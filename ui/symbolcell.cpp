#include "ui/symbolcell.h"

#include "text/symbolmarks.h"
#include "ui/cellstyle.h"

#include <QPainter>
#include <QStaticText>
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

// The mark laid out once for all cells (they share one font): laying it out
// anew for each paint took most of a marked cell's repaint.
const QStaticText& markText(QChar mark, const QFont& font)
{
    static QStaticText text;
    static QFont laidOutIn;
    if (text.text() != QString(mark) || laidOutIn != font) {
        laidOutIn = font;
        text = QStaticText(QString(mark));
        text.setTextFormat(Qt::PlainText);
        text.prepare(QTransform(), font);
    }
    return text;
}

} // namespace

QRect SymbolCell::characterRect(int offset) const
{
    const QString shown = text();
    if (offset < 0 || offset >= shown.size())
        return {};
    // The same origin the marks are painted from (see paintEvent).
    const QFontMetricsF metrics(font());
    const QString layout = laidOut(shown);
    auto advanceTo = [&](qsizetype i) { return metrics.horizontalAdvance(layout.left(i)); };
    const QRect caret = cursorRect();
    const int origin = caret.x() + CaretInCursorRect - qRound(advanceTo(cursorPosition()));
    const qreal left = origin + advanceTo(offset);
    return QRectF(left, caret.y(), advanceTo(offset + 1) - advanceTo(offset), metrics.height()).toAlignedRect();
}

void SymbolCell::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    if (const auto* shared = qobject_cast<const CellStyle*>(style()))
        shared->cellPainted(this);
    const QString shown = text();
    if (shown.size() > MarkedLengthLimit || echoMode() != Normal)
        return;
    const QString marked = withVisibleMarks(shown);
    if (marked == shown)
        return;

    // QLineEdit has no way to draw other characters than it holds, so the marks
    // are painted over its own drawing, where it lays the characters out. Where
    // that is follows from the caret, which also takes in any sideways scroll.
    // The line edit places its glyphs at fractional advances from a whole-pixel
    // origin, and its caret at the rounded advance.
    const QFontMetricsF metrics(font());
    const QString layout = laidOut(shown);
    auto advanceTo = [&](qsizetype i) { return metrics.horizontalAdvance(layout.left(i)); };
    const QRect caret = cursorRect();
    const int origin = caret.x() + CaretInCursorRect - qRound(advanceTo(cursorPosition()));
    const qreal top = caret.y();

    QStyleOptionFrame panel;
    initStyleOption(&panel);
    QPainter painter(this);
    painter.setClipRect(
        style()->subElementRect(QStyle::SE_LineEditContents, &panel, this).marginsRemoved(textMargins()));
    const int selStart = hasFocus() && hasSelectedText() ? selectionStart() : -1;
    const int selEnd = selStart < 0 ? -1 : selStart + int(selectedText().size());
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (marked.at(i) == shown.at(i))
            continue;
        const bool selected = i >= selStart && i < selEnd;
        const qreal left = origin + advanceTo(i);
        // Off with the empty box Qt draws for a character no font has; the
        // first pixel column stays, where the caret may stand.
        if (layout.at(i) != u' ')
            painter.fillRect(QRectF(left + 1, top, origin + advanceTo(i + 1) - left - 1, metrics.height()),
                             palette().color(selected ? QPalette::Highlight : QPalette::Base));
        painter.setPen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter.setFont(font());
        painter.drawStaticText(QPointF(left, top), markText(marked.at(i), font()));
    }
}

} // namespace korvalin

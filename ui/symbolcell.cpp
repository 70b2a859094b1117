#include "symbolcell.h"

#include "symbolmarks.h"

#include <QPainter>
#include <QStyleOptionFrame>

#include <algorithm>

namespace korvalin {

namespace {

// QLineEdit's own margin between the contents rectangle and the text.
constexpr int TextMargin = 2;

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
    const QString marked = withVisibleMarks(shown);
    if (marked == shown || echoMode() != Normal)
        return;

    // QLineEdit has no way to draw other characters than it holds, so the marks
    // are painted over its own drawing, at the places it lays the characters out.
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    const QRect contents =
        style()->subElementRect(QStyle::SE_LineEditContents, &panel, this).marginsRemoved(textMargins());
    const QFontMetrics metrics = fontMetrics();
    const QRect line(contents.x() + TextMargin, contents.y() + (contents.height() - metrics.height() + 1) / 2,
                     contents.width() - 2 * TextMargin, metrics.height());
    const QString layout = laidOut(shown);
    const int leftBearing = std::max(0, -metrics.minLeftBearing());
    const int rightBearing = std::max(0, -metrics.minRightBearing());
    if (leftBearing + metrics.horizontalAdvance(layout) + 1 + rightBearing > line.width())
        return; // scrolled sideways, which a symbol never is: left as Qt draws it

    QPainter painter(this);
    painter.setClipRect(contents);
    const int selStart = hasFocus() && hasSelectedText() ? selectionStart() : -1;
    const int selEnd = selStart < 0 ? -1 : selStart + int(selectedText().size());
    int x = line.x() + leftBearing;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const int advance = metrics.horizontalAdvance(layout.at(i));
        if (marked.at(i) != shown.at(i)) {
            const bool selected = i >= selStart && i < selEnd;
            // The empty box Qt draws for a character no font has goes; the
            // first pixel column stays, where the caret may stand.
            if (layout.at(i) != u' ')
                painter.fillRect(QRect(x + 1, line.y(), advance - 1, line.height()),
                                 palette().color(selected ? QPalette::Highlight : QPalette::Base));
            painter.setPen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
            painter.drawText(QPoint(x, line.y() + metrics.ascent()), QString(marked.at(i)));
        }
        x += advance;
    }
}

} // namespace korvalin

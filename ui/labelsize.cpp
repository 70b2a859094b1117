#include "ui/labelsize.h"

#include <QLabel>
#include <QStyle>

namespace korvalin {

QSize oneLineLabelSize(const QLabel* label)
{
    // The same steps and flags as QLabel's hint for a plain text; the tests compare
    // the two. Anything else is left to QLabel itself.
    const QString text = label->text();
    if (text.isEmpty() || label->textFormat() != Qt::PlainText || label->wordWrap() ||
        text.contains(QLatin1Char('&')) || !label->pixmap().isNull())
        return label->sizeHint();
    const_cast<QLabel*>(label)->ensurePolished(); // as the hint does: the style may change the font
    const QFontMetrics fm = label->fontMetrics();
    const Qt::Alignment align =
        QStyle::visualAlignment(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight, label->alignment());
    int hextra = 2 * label->margin();
    int vextra = hextra;
    int indent = label->indent();
    if (indent < 0 && label->frameWidth())
        indent = fm.horizontalAdvance(QLatin1Char('x')) - label->margin() * 2;
    if (indent > 0) {
        if (align & (Qt::AlignLeft | Qt::AlignRight))
            hextra += indent;
        if (align & (Qt::AlignTop | Qt::AlignBottom))
            vextra += indent;
    }
    const QMargins m = label->contentsMargins();
    const int flags = int(align & ~(Qt::AlignVCenter | Qt::AlignHCenter));
    const int width = label->minimumWidth() > 0 ? label->minimumWidth() : 2000;
    const QRect br = fm.boundingRect(0, 0, width - hextra - m.left() - m.right(), 2000, flags, text);
    return (QSize(br.width() + hextra, br.height() + vextra) + QSize(m.left() + m.right(), m.top() + m.bottom()))
        .expandedTo(label->minimumSize());
}

} // namespace korvalin

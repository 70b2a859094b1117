#include "ui/labelsize.h"

#include <QLabel>
#include <QStyle>

namespace korvalin {

QSize oneLineLabelSize(const QLabel* label)
{
    // QLabel's hint lays the text out three times; a one-line label needs one.
    // The same steps and flags as QLabel's hint for a plain text with no margin,
    // indent, frame or minimum size, as every label here is; the tests compare
    // the two. Anything else is left to QLabel itself.
    const QString text = label->text();
    if (text.isEmpty() || !drawsTextBare(label) || text.contains(QLatin1Char('&')) || !label->pixmap().isNull() ||
        !label->minimumSize().isNull())
        return label->sizeHint();
    const_cast<QLabel*>(label)->ensurePolished(); // as the hint does: the style may change the font
    const Qt::Alignment align =
        QStyle::visualAlignment(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight, label->alignment());
    const int flags = int(align & ~(Qt::AlignVCenter | Qt::AlignHCenter));
    return label->fontMetrics().boundingRect(0, 0, 2000, 2000, flags, text).size();
}

bool drawsTextBare(const QLabel* label)
{
    // Without a frame QLabel's default indent (-1) is no indent, as 0 is.
    return label->textFormat() == Qt::PlainText && !label->wordWrap() && label->margin() == 0 && label->indent() <= 0 &&
           label->frameWidth() == 0 && label->contentsMargins().isNull();
}

} // namespace korvalin

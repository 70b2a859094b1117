/*
 * Keeps one text layout, with its text and line height, for fittedSize and paintEvent to share.
 * Both ask layout(), which builds it on first need and answers null for a label that QLabel has to
 * handle; the size then comes from oneLineLabelSize and the drawing from QLabel. A changed text is
 * noticed by comparison at the next call, while changeEvent drops the layout for a new font,
 * direction or style.
 */
#include "ui/onelinelabel.h"

#include "ui/labelsize.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

namespace korvalin {

namespace {

bool drawnAsOneLine(const QString& text)
{
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&':
        case '\t':
        case '\n':
        case '\r':
        case QChar::LineSeparator:
        case QChar::ParagraphSeparator:
            return false;
        default:
            break;
        }
    }
    return !text.isEmpty();
}

} // namespace

OneLineLabel::OneLineLabel(const QString& text, QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setText(text);
}

OneLineLabel::~OneLineLabel() = default;

const QTextLayout* OneLineLabel::layout()
{
    const QString shown = text();
    // The alignment is taken as it falls on screen: AlignLeft with a right-to-left text becomes
    // AlignRight, so that label goes to QLabel.
    if (!drawsTextBare(this) || minimumWidth() > 0 || !drawnAsOneLine(shown) ||
        (QStyle::visualAlignment(shown.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight, alignment()) &
         (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify)) != Qt::AlignLeft) {
        m_layout.reset();
        return nullptr;
    }
    if (m_layout && m_laidOut == shown)
        return m_layout.get();

    // Must precede building the layout: a font change it brings reaches changeEvent, which resets
    // m_layout.
    ensurePolished(); // the style may change the font
    m_laidOut = shown;
    // Laid out as QPainter lays out a text it draws in a rectangle.
    m_layout = std::make_unique<QTextLayout>(shown, font(), this);
    m_layout->setCacheEnabled(true);
    QTextOption option;
    option.setTextDirection(layoutDirection());
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    m_layout->setTextOption(option);
    m_layout->beginLayout();
    QTextLine line = m_layout->createLine();
    line.setLineWidth(0x01000000);
    line.setPosition(QPointF(0, 0));
    m_height = line.ascent() + line.descent();
    m_layout->endLayout();
    return m_layout.get();
}

QSize OneLineLabel::fittedSize()
{
    const QTextLayout* laidOut = layout();
    if (!laidOut)
        return oneLineLabelSize(this);
    // Rounds outwards to whole pixels: 41.2 by 15.5 gives 42 by 16.
    return QRectF(0, 0, laidOut->lineAt(0).naturalTextWidth(), m_height).toAlignedRect().size();
}

void OneLineLabel::paintEvent(QPaintEvent* event)
{
    const QTextLayout* laidOut = isEnabled() ? layout() : nullptr;
    if (!laidOut) {
        QLabel::paintEvent(event);
        return;
    }
    // Where QLabel's text drawing puts the line: left, and centred, top or bottom.
    const QRect r = contentsRect();
    qreal yoff = 0;
    // In a rectangle 20 high, a line of 15 starts at 5 for bottom, 2.5 for centred and 0 for top.
    if (alignment() & Qt::AlignBottom)
        yoff = r.height() - m_height;
    else if (alignment() & Qt::AlignVCenter)
        yoff = (r.height() - m_height) / 2;
    QPainter painter(this);
    painter.setPen(QPen(palette().brush(foregroundRole()), painter.pen().widthF()));
    laidOut->lineAt(0).draw(&painter, QPointF(r.x(), r.y() + yoff));
}

void OneLineLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange ||
        event->type() == QEvent::StyleChange)
        m_layout.reset();
    QLabel::changeEvent(event);
}

} // namespace korvalin

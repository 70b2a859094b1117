#include "noticetext.h"

#include <QPainter>
#include <QRegularExpression>

#include <cmath>

namespace korvalin {

NoticeText::NoticeText(const QString& text, int wrapWidth, QWidget* parent) : QWidget(parent), m_text(text)
{
    // QLabel would guess a "pleasant" width and offers no tab stops: lay out by hand.
    const QFontMetricsF metrics(font());
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabStopDistance(8 * metrics.averageCharWidth());

    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    qreal y = 0;
    qreal width = 0;
    for (const QString& paragraph : text.split(lineEnd)) {
        auto layout = std::make_unique<QTextLayout>(paragraph, font());
        layout->setTextOption(option);
        layout->setCacheEnabled(true);
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLineWidth(wrapWidth);
            line.setPosition(QPointF(0, y));
            y += line.height();
            width = std::max(width, line.naturalTextWidth());
        }
        layout->endLayout();
        m_paragraphs.push_back(std::move(layout));
    }
    m_size = QSize(int(std::ceil(width)), int(std::ceil(y)));
    setAccessibleName(text);
}

NoticeText::~NoticeText() = default;

QStringList NoticeText::lines() const
{
    QStringList out;
    for (const auto& layout : m_paragraphs)
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            out << layout->text().mid(line.textStart(), line.textLength());
        }
    return out;
}

void NoticeText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    for (const auto& layout : m_paragraphs)
        layout->draw(&painter, QPointF(0, 0));
}

} // namespace korvalin

#include "noticetext.h"

#include <QPainter>

#include <cmath>

namespace korvalin {

namespace {

// The text's lines: CR, LF and CRLF each end one. Split by hand because the
// regular expression for it is the only one the program uses, and compiling it
// (PCRE2 and its JIT) cost about 0.45 M instructions before the first notice.
QStringList linesOf(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n')
            continue;
        lines << text.mid(start, i - start);
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    lines << text.mid(start);
    return lines;
}

} // namespace

NoticeText::NoticeText(const QString& text, int wrapWidth, QWidget* parent) : QWidget(parent), m_text(text)
{
    // QLabel would guess a "pleasant" width and offers no tab stops: lay out by hand.
    const QFontMetricsF metrics(font());
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabStopDistance(8 * metrics.averageCharWidth());

    qreal y = 0;
    qreal width = 0;
    for (const QString& paragraph : linesOf(text)) {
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

#include "ui/noticetext.h"

#include "text/symbolmarks.h"

#include <QPainter>

#include <cmath>

namespace korvalin {

namespace {

// The text's lines: CR, LF and CRLF each end one. Split by hand because the
// regular expression for it would be the only one the program uses, and compiling
// it (PCRE2 and its JIT) would come before the first notice (bench/README.md).
struct Line {
    qsizetype start;
    qsizetype length;
};

std::vector<Line> linesOf(const QString& text)
{
    std::vector<Line> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n')
            continue;
        lines.push_back({start, i - start});
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    lines.push_back({start, text.size() - start});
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

    // Drawn with the cells' marks for characters without a glyph; one for one,
    // so the offsets into text() hold for the layout too.
    const QString drawn = withVisibleMarks(text);
    qreal y = 0;
    qreal width = 0;
    for (const Line& paragraph : linesOf(text)) {
        m_paragraphStarts.push_back(int(paragraph.start));
        auto layout = std::make_unique<QTextLayout>(drawn.mid(paragraph.start, paragraph.length), font());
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
}

NoticeText::~NoticeText() = default;

QStringList NoticeText::lines() const
{
    QStringList out;
    for (size_t p = 0; p < m_paragraphs.size(); ++p)
        for (int i = 0; i < m_paragraphs[p]->lineCount(); ++i) {
            const QTextLine line = m_paragraphs[p]->lineAt(i);
            out << m_text.mid(m_paragraphStarts[p] + line.textStart(), line.textLength());
        }
    return out;
}

QRect NoticeText::characterRect(int offset) const
{
    for (size_t p = m_paragraphs.size(); p-- > 0;) {
        const int local = offset - m_paragraphStarts[p];
        if (local < 0)
            continue;
        const QTextLayout& layout = *m_paragraphs[p];
        if (local >= layout.text().size())
            return {}; // a line end, or past the text: nothing drawn
        const QTextLine line = layout.lineForTextPosition(local);
        const qreal left = line.cursorToX(local);
        const qreal right = line.cursorToX(local + 1);
        return QRectF(QPointF(std::min(left, right), line.y()),
                      QPointF(std::max(left, right), line.y() + line.height()))
            .toAlignedRect();
    }
    return {};
}

int NoticeText::offsetAt(QPointF point) const
{
    for (size_t p = 0; p < m_paragraphs.size(); ++p) {
        const QTextLayout& layout = *m_paragraphs[p];
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            if (point.y() < line.y() || point.y() >= line.y() + line.height())
                continue;
            if (point.x() < 0 || point.x() >= line.naturalTextWidth())
                return -1;
            return m_paragraphStarts[p] + line.xToCursor(point.x(), QTextLine::CursorOnCharacter);
        }
    }
    return -1;
}

void NoticeText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    for (const auto& layout : m_paragraphs)
        layout->draw(&painter, QPointF(0, 0));
}

} // namespace korvalin

// The text block of a message box: lines end at CR, LF or CRLF, tabs stop every
// eight average character widths, and lines wrap between words at a given
// width. No character has a special meaning ("&" included).
#pragma once

#include <QTextLayout>
#include <QWidget>

#include <memory>
#include <vector>

namespace korvalin {

class NoticeText : public QWidget {
    Q_OBJECT
public:
    NoticeText(const QString& text, int wrapWidth, QWidget* parent = nullptr);
    ~NoticeText() override;

    QString text() const { return m_text; }
    // Whether this is the reveal's text, which a screen reader is told in the words of the
    // table's cells (set by the box that shows it).
    bool isReveal() const { return m_reveal; }
    void setReveal(bool reveal) { m_reveal = reveal; }
    QSize sizeHint() const override { return m_size; }
    QSize minimumSizeHint() const override { return m_size; }
    // The text as laid out, one entry per drawn line (its own characters, not
    // the marks drawn for some), for checks of the layout.
    QStringList lines() const;
    // Where the character at an offset of text() is drawn, and which offset is
    // drawn at a point, in the block's coordinates: for screen readers and
    // magnifiers. An empty rectangle and -1 where there is none.
    QRect characterRect(int offset) const;
    int offsetAt(QPointF point) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    bool m_reveal = false;
    std::vector<std::unique_ptr<QTextLayout>> m_paragraphs;
    std::vector<int> m_paragraphStarts; // offset of each paragraph in m_text
    QSize m_size;
};

} // namespace korvalin

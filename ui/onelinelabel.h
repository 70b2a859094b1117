// A label of one line of plain text that lays its text out once, for its size and
// for every paint, where QLabel would lay it out anew each time.
#pragma once

#include <QLabel>
#include <QTextLayout>

#include <memory>

namespace korvalin {

// No meta-object of its own: to Qt and to screen readers it is a QLabel. Whatever
// this class does not draw the same way (rich text, wrapping, margins, mnemonics,
// several lines, a disabled look) is left to QLabel.
class OneLineLabel : public QLabel {
public:
    explicit OneLineLabel(const QString& text, QWidget* parent = nullptr);
    ~OneLineLabel() override;

    // What adjustSize() gives.
    QSize fittedSize();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The layout of the text, or null where QLabel has to do the work.
    const QTextLayout* layout();

    std::unique_ptr<QTextLayout> m_layout;
    QString m_laidOut;  // the text m_layout holds
    qreal m_height = 0; // of the line, unrounded, as QPainter's text drawing counts it
};

} // namespace korvalin

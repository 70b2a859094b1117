// A cell of the table: a plain line edit whose characters without a glyph are
// drawn as the marks of withVisibleMarks(), as the message boxes draw them,
// while its text stays the characters themselves (for copying and for screen
// readers).
#pragma once

#include <QLineEdit>

namespace korvalin {

class SymbolCell : public QLineEdit {
    Q_OBJECT
public:
    explicit SymbolCell(QWidget* parent = nullptr) : QLineEdit(parent) {}

    // Where the character at an offset of text() is drawn, in the cell's
    // coordinates (for screen readers); an empty rectangle past the end.
    QRect characterRect(int offset) const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace korvalin

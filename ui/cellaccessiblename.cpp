/*
 * Sets a cell's accessible name and description from its text, now and on each change, writing
 * only values that differ.
 */
#include "ui/cellaccessiblename.h"

#include "ui/unspokencharacters.h"

#include <QLineEdit>

namespace korvalin {

void followCellText(QLineEdit* cell)
{
    const auto follow = [cell](const QString& text) {
        const QString name = cellAccessibleName(text);
        if (name != cell->accessibleName())
            cell->setAccessibleName(name);
        const QString description = cellTextDescription(text);
        if (description != cell->accessibleDescription())
            cell->setAccessibleDescription(description);
    };
    // The signal reports later changes only, so the present text is applied by hand.
    follow(cell->text());
    QObject::connect(cell, &QLineEdit::textChanged, cell, follow);
}

} // namespace korvalin

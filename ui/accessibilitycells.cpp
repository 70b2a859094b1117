/*
 * Presents a window's number cells to screen readers as one table node placed between the window
 * and the cells. A shared registry ties each window to its cell array and its table's id, and the
 * window, table and cell interfaces look themselves up there on each request. registerNumberCells
 * must run for a window before its cells are recognised; the table is built when first asked for
 * and deleted when the window is destroyed. Going down, the window lists the table and the table
 * lists the cells in reading order; going up, a cell gives the table as its parent.
 */
#include "ui/accessibilitycells.h"

#include "text/unspokencharacters.h"
#include "ui/symbolcell.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QWindow>

#include <utility>
#include <vector>

namespace korvalin {

namespace {

// The cell array is borrowed, so it may be read only while the window lives; the QPointer turns
// null by itself when the window dies. A table id of 0 means none has been registered.
struct Registered {
    QPointer<QWidget> window;
    const NumberCells* cells;
    QAccessible::Id table = 0; // made when a reader first asks
};

// The lookups below return pointers into this vector, which hold only until an entry is added or
// erased, so they must not be kept between calls.
std::vector<Registered>& registry()
{
    static std::vector<Registered> windows;
    return windows;
}

Registered* registeredWindow(const QObject* window)
{
    for (Registered& r : registry())
        if (r.window == window)
            return &r;
    return nullptr;
}

// The window a cell belongs to, and its number there.
std::pair<Registered*, int> findCell(const QObject* object)
{
    // Callers pass a focus widget or a label's buddy unchecked, and both may be null. Without
    // this, null could match an empty slot in a cell array.
    if (!object)
        return {nullptr, -1};
    for (Registered& r : registry()) {
        // The cell array may have gone with its window, so a dead entry is skipped before the
        // array is touched.
        if (!r.window)
            continue;
        const auto& cells = *r.cells;
        // The array is ordered by number, so the position of the match is the cell's number.
        for (int n = 0; n < NumberCount; ++n)
            if (cells[n] == object)
                return {&r, n};
    }
    return {nullptr, -1};
}

QAccessibleInterface* tableOf(Registered& r);

// The two arrays are inverses: if number[5] is 42, then indexOf[42] is 5.
struct ReadingOrder {
    std::array<int, NumberCount> number{};  // by place in reading order
    std::array<int, NumberCount> indexOf{}; // by number
};

// Visits the grid positions row by row and looks up the cell drawn at each. A position without a
// cell uses up no index, so an index cannot be computed from row and column alone. Cell numbers
// index the second array and must therefore stay between 0 and NumberCount - 1.
constexpr ReadingOrder makeReadingOrder()
{
    ReadingOrder order;
    int index = 0;
    for (int row = 0; row < RowCount; ++row)
        for (int column = 0; column < ColumnCount; ++column)
            for (const NumberCell& c : NumberTable)
                if (c.row == row && c.column == column) {
                    order.number[index] = c.number;
                    // The index moves on only after both arrays have used it: the first cell found
                    // gets 0, the next 1.
                    order.indexOf[c.number] = index++;
                }
    return order;
}

const ReadingOrder& readingOrder()
{
    static constexpr ReadingOrder order = makeReadingOrder();
    return order;
}

// The table of cells, a node of its own between the window and the cells: no
// widget stands for it, so the window's widgets stay as they are.
class AccessibleNumberTable : public QAccessibleInterface, public QAccessibleTableInterface {
public:
    explicit AccessibleNumberTable(QWidget* window) : m_window(window) {}

    // Looked up afresh on each call, so the table holds no pointer to the array that could outlast
    // the window's entry.
    const NumberCells* cells() const
    {
        const Registered* r = registeredWindow(m_window);
        return r ? r->cells : nullptr;
    }
    // Does not check the number, which must be a valid index into the array. Gives null when the
    // window has no entry.
    QAccessibleInterface* cellIface(int number) const
    {
        const NumberCells* all = cells();
        return all ? QAccessible::queryAccessibleInterface((*all)[number]) : nullptr;
    }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        // Qt reaches the row and column calls through this cast; without it a reader would see a
        // plain parent with many children.
        if (t == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return nullptr;
    }

    // The window is tested first, because a null pointer would compare equal to an entry whose own
    // window pointer has been cleared.
    bool isValid() const override { return m_window && cells(); }
    // With no object behind it, Qt cannot find the table by object; tableOf() registers it by hand
    // and keeps the id instead.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_window ? m_window->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_window); }
    // Children in reading order: row by row, left to right.
    int childCount() const override { return NumberCount; }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= NumberCount)
            return nullptr;
        return cellIface(numberAtIndex(index));
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // An interface whose object is not a cell gives -1 here and so -1 as index. A cell's
        // number is not its index, hence the second mapping.
        const int number = child ? numberOfCell(child->object()) : -1;
        return number < 0 ? -1 : indexOfNumber(number);
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // Both the point and the cells' rectangles are in screen coordinates. A point in a gap
        // between cells gives null.
        for (int n = 0; n < NumberCount && isValid(); ++n)
            if (QAccessibleInterface* cell = cellIface(n); cell && cell->rect().contains(x, y))
                return cell;
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        const int number = numberOfCell(QApplication::focusWidget());
        return number < 0 ? nullptr : cellIface(number);
    }
    QString text(QAccessible::Text) const override { return {}; }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        // Starts as a null rectangle, which a union ignores, so the result is the smallest box
        // round the cells and stays null if the table is not valid.
        QRect all;
        for (int n = 0; n < NumberCount && isValid(); ++n)
            if (QAccessibleInterface* cell = cellIface(n))
                all |= cell->rect();
        return all;
    }
    QAccessible::Role role() const override { return QAccessible::Table; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        // The table has no widget to be shown or hidden, so it follows its window.
        state.invisible = !m_window || !m_window->isVisible();
        return state;
    }

    // QAccessibleTableInterface: the grid as drawn, nothing selectable.
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    // Searches by position instead of computing a number, so a place outside the grid or without a
    // cell simply gives null.
    QAccessibleInterface* cellAt(int row, int column) const override
    {
        for (const NumberCell& c : NumberTable)
            if (c.row == row && c.column == column)
                return cellIface(c.number);
        return nullptr;
    }
    int selectedCellCount() const override { return 0; }
    QList<QAccessibleInterface*> selectedCells() const override { return {}; }
    QString columnDescription(int) const override { return {}; }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override { return ColumnCount; }
    int rowCount() const override { return RowCount; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

    // Reading order is row by row, left to right.
    static int indexOfNumber(int number) { return readingOrder().indexOf[number]; }
    // The index is not checked here; child() rejects one out of range first.
    static int numberAtIndex(int index) { return readingOrder().number[index]; }

private:
    QPointer<QWidget> m_window;
};

// Qt owns the interface once it is registered, and the entry keeps only the id. Each later call
// returns the same object, which the window's indexOfChild() needs, as it compares pointers.
QAccessibleInterface* tableOf(Registered& r)
{
    if (!r.table)
        r.table = QAccessible::registerAccessibleInterface(new AccessibleNumberTable(r.window));
    return QAccessible::accessibleInterface(r.table);
}

// The window: its own widgets but the cells and their number labels, and the
// table in their place.
class AccessibleTableWindow : public QAccessibleWidget {
public:
    explicit AccessibleTableWindow(QWidget* window) : QAccessibleWidget(window, QAccessible::Window) {}

    // The list is rebuilt on each call, so counts and indexes follow widgets that were shown or
    // hidden in between.
    int childCount() const override { return int(children().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const auto all = children();
        return index >= 0 && index < all.size() ? all.at(index) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Comparing pointers works because Qt caches one interface per widget and tableOf()
        // returns the registered one. The cast only satisfies the list's element type.
        return int(children().indexOf(const_cast<QAccessibleInterface*>(child)));
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // A hit on the table goes straight on to the cell under the point; between two cells that
        // gives null.
        for (QAccessibleInterface* child : children())
            if (child->rect().contains(x, y))
                return child->role() == QAccessible::Table ? child->childAt(x, y) : child;
        return nullptr;
    }

private:
    // Keeps the order of the window's child widgets and puts the table where the first cell or
    // number label stands. A button, a label, its cell and another button become button, table,
    // button. Without a registry entry, the widgets are all listed as they are.
    QList<QAccessibleInterface*> children() const
    {
        Registered* r = registeredWindow(widget());
        QList<QAccessibleInterface*> out;
        bool tableAdded = false;
        for (QObject* object : widget()->children()) {
            auto* w = qobject_cast<QWidget*>(object);
            // A child that is a window of its own, such as a dialog, is not part of this window's
            // content.
            if (!w || w->isWindow() || w->isHidden())
                continue;
            const auto* label = qobject_cast<const QLabel*>(w);
            // A label counts as a number label when its buddy is a cell; a label without a buddy
            // yields -1 and stays in the list.
            if (r && (numberOfCell(w) >= 0 || (label && numberOfCell(label->buddy()) >= 0))) {
                // The exchange returns the old value, so the table is added at the first match and
                // later matches are only dropped.
                if (!std::exchange(tableAdded, true))
                    out << tableOf(*r);
                continue;
            }
            if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w))
                out << iface;
        }
        return out;
    }
};

// A cell: an edit box whose name is its number and its symbol as the reveal
// names it, and a cell of the table. Qt's own line-edit interface is private,
// so the text interface is written here over QLineEdit's public calls.
class AccessibleCell : public QAccessibleWidget,
                       public QAccessibleTextInterface,
                       public QAccessibleEditableTextInterface,
                       public QAccessibleTableCellInterface {
public:
    explicit AccessibleCell(QWidget* cell) : QAccessibleWidget(cell, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        switch (t) {
        case QAccessible::TextInterface:
            return static_cast<QAccessibleTextInterface*>(this);
        case QAccessible::EditableTextInterface:
            return static_cast<QAccessibleEditableTextInterface*>(this);
        case QAccessible::TableCellInterface:
            // A line edit outside the registered cells has no row or column, so it is offered as a
            // text field only.
            return number() < 0 ? nullptr : static_cast<QAccessibleTableCellInterface*>(this);
        default:
            return QAccessibleWidget::interface_cast(t);
        }
    }

    QAccessibleInterface* parent() const override
    {
        // Bypasses the widget's real parent so that the way up matches the way down; an
        // unregistered edit keeps its widget parent.
        auto [r, n] = findCell(widget());
        return r ? tableOf(*r) : QAccessibleWidget::parent();
    }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        // Cell 17 holding a symbol named "star" reads as "17, star"; without a number the symbol's
        // name stands alone.
        case QAccessible::Name: {
            const QString symbol = cellAccessibleName(cell()->text());
            const int n = number();
            return n < 0 ? symbol : QString::number(n) + QStringLiteral(", ") + symbol;
        }
        case QAccessible::Value:
            // The raw text, not its spelled-out name, so that it agrees with what setText()
            // writes.
            return cell()->text();
        case QAccessible::Description:
            return {};
        default:
            return QAccessibleWidget::text(t);
        }
    }
    void setText(QAccessible::Text t, const QString& text) override
    {
        if (t == QAccessible::Value)
            cell()->setText(text);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = cell()->isReadOnly();
        state.editable = !cell()->isReadOnly();
        state.selectableText = true;
        return state;
    }

    // The number names the cell; its label is not a second name.
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override
    {
        auto all = QAccessibleWidget::relations(match);
        all.removeIf([](const auto& r) { return r.second == QAccessible::Label; });
        return all;
    }

    // QAccessibleTextInterface
    void selection(int index, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        // A line edit has at most one selection, index 0; another index reports 0 and 0. Three
        // characters selected from position 2 give 2 and 5, the end being exclusive.
        if (index == 0 && cell()->hasSelectedText()) {
            *startOffset = cell()->selectionStart();
            *endOffset = *startOffset + int(cell()->selectedText().size());
        }
    }
    int selectionCount() const override { return cell()->hasSelectedText() ? 1 : 0; }
    // With room for one selection only, adding one replaces the one before.
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int) override { cell()->deselect(); }
    void setSelection(int, int startOffset, int endOffset) override
    {
        // Qt's accessibility passes an end offset but QLineEdit wants a length: 2 and 5 become
        // start 2, length 3.
        cell()->setSelection(startOffset, endOffset - startOffset);
    }
    int cursorPosition() const override { return cell()->cursorPosition(); }
    void setCursorPosition(int position) override { cell()->setCursorPosition(position); }
    QString text(int startOffset, int endOffset) const override
    {
        return cell()->text().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(cell()->text().size()); }
    QRect characterRect(int offset) const override
    {
        const auto* symbolCell = qobject_cast<const SymbolCell*>(cell());
        // Only a SymbolCell can say where its characters are drawn; other line edits give a null
        // rectangle, which is returned without being moved to the screen position.
        const QRect local = symbolCell ? symbolCell->characterRect(offset) : QRect();
        return local.isNull() ? QRect() : local.translated(cell()->mapToGlobal(QPoint(0, 0)));
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        return cell()->cursorPositionAt(cell()->mapFromGlobal(point));
    }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        // One run over the whole text: an empty run at the caret makes readers skip the symbol.
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

    // QAccessibleEditableTextInterface
    void deleteText(int startOffset, int endOffset) override { replaceText(startOffset, endOffset, {}); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    // Inserting replaces the selection, so this one path serves all three edits: equal offsets
    // select nothing and only place the cursor, and an empty text deletes the range. The user's
    // own selection and cursor are changed on the way.
    void replaceText(int startOffset, int endOffset, const QString& text) override
    {
        cell()->setSelection(startOffset, endOffset - startOffset);
        cell()->insert(text);
    }

    // QAccessibleTableCellInterface
    bool isSelected() const override { return false; }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    // Uses the number as an index, so NumberTable must list its entries in order of number,
    // starting at 0.
    int columnIndex() const override { return number() < 0 ? -1 : NumberTable[number()].column; }
    int rowIndex() const override { return number() < 0 ? -1 : NumberTable[number()].row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    // The cast is unchecked; it relies on numberCellInterface() building this class for line edits
    // only.
    QLineEdit* cell() const { return static_cast<QLineEdit*>(widget()); }
    int number() const { return findCell(widget()).second; }
};

} // namespace

void registerNumberCells(QWidget* window, const NumberCells& cells)
{
    // Keeps the address of the array, not a copy, so the caller must not pass a temporary.
    registry().push_back({window, &cells});
    // The captured pointer is only compared, never followed, since the window is already being
    // destroyed when this runs.
    QObject::connect(window, &QObject::destroyed, [window] {
        auto& all = registry();
        for (auto it = all.begin(); it != all.end(); ++it) {
            // The QPointer may already have been cleared by now, so a null window counts as a
            // match too.
            if (it->window == nullptr || it->window == window) {
                // The id is still 0 if no reader ever asked. Otherwise the table must be deleted
                // by hand, as no object's end would make Qt drop it.
                if (it->table)
                    QAccessible::deleteAccessibleInterface(it->table);
                // Erasing invalidates the iterator, so the loop has to end here.
                all.erase(it);
                break;
            }
        }
    });
}

int numberOfCell(const QObject* object)
{
    return findCell(object).second;
}

// A null result for an object that is no widget lets the caller try something else.
QAccessibleInterface* numberTableWindowInterface(QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    return widget ? new AccessibleTableWindow(widget) : nullptr;
}

QAccessibleInterface* numberCellInterface(QObject* object)
{
    auto* cell = qobject_cast<QLineEdit*>(object);
    return cell ? new AccessibleCell(cell) : nullptr;
}

} // namespace korvalin

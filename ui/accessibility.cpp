#include "ui/accessibility.h"

#include "text/unspokencharacters.h"
#include "ui/accessibilitycells.h"
#include "ui/form1.h"
#include "ui/noticebox.h"
#include "ui/noticetext.h"
#include "ui/symbolcell.h"

#include <QAccessibleWidget>
#include <QLineEdit>

namespace korvalin {

namespace {

class AccessibleNoticeBox : public QAccessibleWidget {
public:
    explicit AccessibleNoticeBox(QWidget* box) : QAccessibleWidget(box, QAccessible::AlertMessage) {}

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.modal = widget()->isModal();
        return state;
    }

    QString text(QAccessible::Text t) const override
    {
        const auto* box = static_cast<const NoticeBox*>(widget());
        switch (t) {
        case QAccessible::Value:
            return box->textBlock()->text();
        case QAccessible::Description: {
            // A text that must be spoken in other words than its characters (the reveal of a
            // symbol a reader may leave unspoken) is given whole, as spoken: Orca 48 reads an
            // alert's description in place of its text, Orca 43 when the alert holds no loose
            // label (see AccessibleNoticeText), so each says it once.
            const QString text = box->textBlock()->text();
            const QString spoken = spokenNoticeText(text, box->textBlock()->isReveal());
            return spoken == text ? QString() : spoken;
        }
        default:
            return QAccessibleWidget::text(t); // the name is the title
        }
    }
};

// A widget painting a QTextLayout is a blank "client" to Qt: give it the role
// of static text (readers speak an alert's loose labels as its text) and the
// text interface that reads it line by line. When the box's description holds
// the text as spoken it is a paragraph instead: Orca 43 would speak a loose
// label as well as the description.
class AccessibleNoticeText : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit AccessibleNoticeText(QWidget* block) : QAccessibleWidget(block, QAccessible::StaticText) {}

    QAccessible::Role role() const override
    {
        const QString text = block()->text();
        return spokenNoticeText(text, block()->isReveal()) == text ? QAccessible::StaticText : QAccessible::Paragraph;
    }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name: {
            if (!widget()->accessibleName().isEmpty())
                return widget()->accessibleName();
            // Readers speak a box's text by this name (Orca never reads the description of an
            // alert's text), so the symbol they might leave unspoken is named here too.
            return spokenNoticeText(block()->text(), block()->isReveal());
        }
        case QAccessible::Description:
            return noticeDescription(block()->text(), block()->isReveal());
        default:
            return QAccessibleWidget::text(t);
        }
    }

    // Read-only text without a caret or a selection.
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    void scrollToSubstring(int, int) override {}

    QString text(int startOffset, int endOffset) const override
    {
        return block()->text().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(block()->text().size()); }

    QRect characterRect(int offset) const override
    {
        const QRect local = block()->characterRect(offset);
        return local.isNull() ? QRect() : local.translated(block()->mapToGlobal(QPoint(0, 0)));
    }
    int offsetAtPoint(const QPoint& point) const override { return block()->offsetAt(block()->mapFromGlobal(point)); }

    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        // One run without attributes of its own.
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

private:
    const NoticeText* block() const { return static_cast<const NoticeText*>(widget()); }
};

QAccessibleInterface* factory(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    // A plain top-level QWidget would be a "filler"; screen readers look for a frame.
    if (className == QLatin1String(TForm1::staticMetaObject.className()))
        return numberTableWindowInterface(object);
    if (className == QLatin1String(SymbolCell::staticMetaObject.className()))
        return numberCellInterface(object);
    if (className == QLatin1String(NoticeBox::staticMetaObject.className()))
        return new AccessibleNoticeBox(static_cast<QWidget*>(object));
    if (className == QLatin1String(NoticeText::staticMetaObject.className()))
        return new AccessibleNoticeText(static_cast<QWidget*>(object));
    return nullptr;
}

// A cell written while it does not have the focus (the deal, the reveal) sends
// no events: a reader queues every event of the window it is in, and five for
// each of a hundred cells (text, caret, name, description) hold back for seconds
// what it says next. Readers ask an unfocused cell for its name and text when
// they come to it (Orca's flat review after a reveal reads the emptied cells),
// and the focused cell, where a user types, keeps all its events.
bool isUnfocusedCellChange(const QAccessibleEvent* event)
{
    switch (event->type()) {
    case QAccessible::TextInserted:
    case QAccessible::TextRemoved:
    case QAccessible::TextUpdated:
    case QAccessible::TextCaretMoved:
    case QAccessible::TextSelectionChanged:
    case QAccessible::NameChanged:
    case QAccessible::DescriptionChanged:
        break;
    default:
        return false;
    }
    if (numberOfCell(event->object()) < 0)
        return false;
    return !static_cast<const QWidget*>(event->object())->hasFocus();
}

QAccessible::UpdateHandler nextUpdateHandler = nullptr;

void filterUpdate(QAccessibleEvent* event)
{
    if (isUnfocusedCellChange(event))
        return;
    if (nextUpdateHandler) {
        nextUpdateHandler(event);
        return;
    }
    // Qt hands an event to the platform's bridge only while no handler is installed.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(filterUpdate);
}

} // namespace

void installAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        nextUpdateHandler = QAccessible::installUpdateHandler(filterUpdate);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace korvalin

#include "accessibility.h"

#include "form1.h"
#include "noticebox.h"
#include "noticetext.h"
#include "unspokencharacters.h"

#include <QAccessibleWidget>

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
        case QAccessible::Description:
            return noticeEndDescription(box->textBlock()->text());
        default:
            return QAccessibleWidget::text(t); // the name is the title
        }
    }
};

// A widget painting a QTextLayout is a blank "client" to Qt: give it the role
// of static text and the text interface that reads it line by line.
class AccessibleNoticeText : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit AccessibleNoticeText(QWidget* block) : QAccessibleWidget(block, QAccessible::StaticText) {}

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            return widget()->accessibleName().isEmpty() ? block()->text() : widget()->accessibleName();
        case QAccessible::Description:
            return noticeEndDescription(block()->text());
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
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    if (className == QLatin1String(NoticeBox::staticMetaObject.className()))
        return new AccessibleNoticeBox(static_cast<QWidget*>(object));
    if (className == QLatin1String(NoticeText::staticMetaObject.className()))
        return new AccessibleNoticeText(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

void installAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace korvalin

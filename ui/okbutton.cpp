#include "ui/okbutton.h"

#include <QKeyEvent>

namespace korvalin {

namespace {
bool isEnterKey(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}
} // namespace

OkButton::OkButton(QWidget* parent) : QPushButton(QStringLiteral("OK"), parent) {}

void OkButton::keyPressEvent(QKeyEvent* event)
{
    if (!isEnterKey(event)) {
        QPushButton::keyPressEvent(event);
        return;
    }
    // A repeat of a held key presses nothing.
    if (!event->isAutoRepeat())
        m_armed = true;
    event->accept();
}

void OkButton::keyReleaseEvent(QKeyEvent* event)
{
    if (!isEnterKey(event)) {
        QPushButton::keyReleaseEvent(event);
        return;
    }
    event->accept();
    // Not armed: the press was in another window (the key that opened this box), or the
    // focus moved elsewhere in the program while the key was held.
    if (event->isAutoRepeat() || !m_armed)
        return;
    m_armed = false;
    click();
}

void OkButton::focusOutEvent(QFocusEvent* event)
{
    // The window losing the focus disarms nothing: Qt on X11 can drop it for a
    // moment and take it back while the key is down, and a key let go in another
    // client's window never comes here.
    if (event->reason() != Qt::ActiveWindowFocusReason)
        m_armed = false;
    QPushButton::focusOutEvent(event);
}

} // namespace korvalin

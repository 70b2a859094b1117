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
    // Shown pressed while the key is held; a repeat of a held key presses nothing.
    if (!event->isAutoRepeat())
        setDown(true);
    event->accept();
}

void OkButton::keyReleaseEvent(QKeyEvent* event)
{
    if (!isEnterKey(event)) {
        QPushButton::keyReleaseEvent(event);
        return;
    }
    event->accept();
    // Not down: the press was in another window (the key that opened this box), or the
    // button lost the focus while the key was held, which lets it up.
    if (event->isAutoRepeat() || !isDown())
        return;
    setDown(false);
    click();
}

} // namespace korvalin

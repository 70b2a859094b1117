/*
 * Undoes maximising after the fact: an event filter, owned by the window it watches, clears the
 * maximised flag on each state change.
 */
#include "ui/nomaximise.h"

#include <QEvent>
#include <QWidget>

namespace korvalin {

namespace {

class MaximiseRefuser : public QObject {
public:
    explicit MaximiseRefuser(QWidget* window) : QObject(window), m_window(window) { window->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Other flags, such as minimised, survive; the event this call causes fails the test, so
        // nothing loops.
        if (watched == m_window && event->type() == QEvent::WindowStateChange &&
            (m_window->windowState() & Qt::WindowMaximized))
            m_window->setWindowState(m_window->windowState() & ~Qt::WindowMaximized);
        // The window still gets the event.
        return false;
    }

private:
    QWidget* m_window;
};

} // namespace

void refuseMaximising(QWidget* window)
{
    new MaximiseRefuser(window);
}

} // namespace korvalin

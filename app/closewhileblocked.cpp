#include "app/closewhileblocked.h"

#include <QApplication>
#include <QWindow>

namespace korvalin {

CloseWhileBlocked::CloseWhileBlocked(QWidget* mainWindow, std::function<void()> onClose)
    : m_mainWindow(mainWindow), m_onClose(std::move(onClose))
{
    // Qt has no public hook between the window system and its modal check.
    QWindowSystemInterfacePrivate::installWindowSystemEventHandler(this);
}

CloseWhileBlocked::~CloseWhileBlocked()
{
    QWindowSystemInterfacePrivate::removeWindowSystemEventhandler(this);
}

bool CloseWhileBlocked::sendEvent(QWindowSystemInterfacePrivate::WindowSystemEvent* event)
{
    if (event->type == QWindowSystemInterfacePrivate::Close && m_mainWindow && QApplication::activeModalWidget()) {
        const auto* close = static_cast<QWindowSystemInterfacePrivate::CloseEvent*>(event);
        if (close->window && close->window == m_mainWindow->windowHandle()) {
            m_onClose();
            return true;
        }
    }
    // Unblocked, Qt turns the request into a close event as usual.
    return QWindowSystemEventHandler::sendEvent(event);
}

} // namespace korvalin

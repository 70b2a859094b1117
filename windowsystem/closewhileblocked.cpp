/*
 * Puts a handler in front of Qt's processing of window system events for as long as a
 * CloseWhileBlocked lives. A close of the main window that arrives while a modal widget is active
 * goes to the onClose callback; other events pass on to Qt unchanged.
 */
#include "windowsystem/closewhileblocked.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface_p.h>

namespace korvalin {

class CloseWhileBlocked::Handler : public QWindowSystemEventHandler {
public:
    Handler(QWidget* mainWindow, std::function<void()> onClose)
        : m_mainWindow(mainWindow), m_onClose(std::move(onClose))
    {
        // Qt has no public hook between the window system and its modal check.
        QWindowSystemInterfacePrivate::installWindowSystemEventHandler(this);
    }

    ~Handler() override { QWindowSystemInterfacePrivate::removeWindowSystemEventhandler(this); }

    bool sendEvent(QWindowSystemInterfacePrivate::WindowSystemEvent* event) override
    {
        if (event->type == QWindowSystemInterfacePrivate::Close && m_mainWindow && QApplication::activeModalWidget()) {
            const auto* close = static_cast<QWindowSystemInterfacePrivate::CloseEvent*>(event);
            // Both sides could be null, as windowHandle() is before the native window exists, so a
            // null window must not count as a match.
            if (close->window && close->window == m_mainWindow->windowHandle()) {
                m_onClose();
                // Returning without the base class call keeps Qt from processing this close as
                // well.
                return true;
            }
        }
        // Unblocked, Qt turns the request into a close event as usual.
        return QWindowSystemEventHandler::sendEvent(event);
    }

private:
    QPointer<QWidget> m_mainWindow;
    std::function<void()> m_onClose;
};

CloseWhileBlocked::CloseWhileBlocked(QWidget* mainWindow, std::function<void()> onClose)
    : m_handler(std::make_unique<Handler>(mainWindow, std::move(onClose)))
{
}

// Defined here because unique_ptr needs the complete Handler to delete it.
CloseWhileBlocked::~CloseWhileBlocked() = default;

} // namespace korvalin

/*
 * Watches raw xcb events for a WM_DELETE_WINDOW message to the main window and, while a modal
 * widget is active, runs the callback and consumes the event. The constructor looks up the two
 * atoms the filter compares against.
 */
#include "app/blockedclose.h"

#include "ui/x11atom.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

namespace korvalin {

BlockedCloseWatcher::BlockedCloseWatcher(QWidget* mainWindow, std::function<void()> onClose)
    : m_mainWindow(mainWindow), m_onClose(std::move(onClose))
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    m_wmProtocols = internX11Atom(x11->connection(), "WM_PROTOCOLS");
    m_wmDeleteWindow = internX11Atom(x11->connection(), "WM_DELETE_WINDOW");
    qApp->installNativeEventFilter(this);
}

BlockedCloseWatcher::~BlockedCloseWatcher()
{
    // qApp is null once the application object has been destroyed.
    if (qApp)
        qApp->removeNativeEventFilter(this);
}

bool BlockedCloseWatcher::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || !m_mainWindow || !m_wmDeleteWindow)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events sent with SendEvent, so it is masked off: 0xa1 becomes 0x21, which
    // is 33, XCB_CLIENT_MESSAGE.
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const auto* client = reinterpret_cast<const xcb_client_message_event_t*>(event);
    const QWindow* window = m_mainWindow->windowHandle();
    if (!window || client->window != window->winId() || client->type != m_wmProtocols ||
        client->data.data32[0] != m_wmDeleteWindow)
        return false;
    // Unblocked, Qt turns the request into a close event as usual.
    if (!QApplication::activeModalWidget())
        return false;
    m_onClose();
    // Returning true keeps Qt from processing the message further.
    return true;
}

} // namespace korvalin

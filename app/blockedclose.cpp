#include "blockedclose.h"

#include <QGuiApplication>
#include <QWindow>

#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace korvalin {

namespace {

std::uint32_t internAtom(xcb_connection_t* connection, const char* name)
{
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const std::uint32_t atom = reply ? reply->atom : std::uint32_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

} // namespace

BlockedCloseFilter::BlockedCloseFilter(QWidget* window, std::function<void()> onClose)
    : m_window(window), m_onClose(std::move(onClose))
{
    // Only the X11 platform drops the request this way; elsewhere there is nothing to catch.
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        m_wmProtocols = internAtom(x11->connection(), "WM_PROTOCOLS");
        m_wmDeleteWindow = internAtom(x11->connection(), "WM_DELETE_WINDOW");
    }
}

bool BlockedCloseFilter::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || m_wmDeleteWindow == XCB_ATOM_NONE || !m_window)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const auto* request = static_cast<const xcb_client_message_event_t*>(message);
    const QWindow* handle = m_window->windowHandle();
    if (request->format != 32 || request->type != m_wmProtocols || request->data.data32[0] != m_wmDeleteWindow ||
        !handle || request->window != handle->winId())
        return false;
    if (!QGuiApplication::modalWindow())
        return false; // not blocked: Qt delivers the close to the window itself
    m_onClose();
    return true;
}

} // namespace korvalin

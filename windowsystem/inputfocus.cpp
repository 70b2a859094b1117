/*
 * Compares the X server's current focus window with the widget's own native window, falling back
 * to Qt's active-window state where there is no X connection or native window.
 */
#include "windowsystem/inputfocus.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <xcb/xcb.h>

namespace korvalin {

bool holdsInputFocus(const QWidget* window)
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    const QWindow* handle = window ? window->windowHandle() : nullptr;
    if (!x11 || !x11->connection() || !handle)
        return window && window->isActiveWindow();
    xcb_connection_t* connection = x11->connection();
    xcb_get_input_focus_reply_t* reply =
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    if (!reply)
        return false;
    // Only an exact match counts: focus on a child X window gives false.
    const bool holds = reply->focus == handle->winId();
    std::free(reply);
    return holds;
}

} // namespace korvalin

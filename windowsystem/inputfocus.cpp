#include "windowsystem/inputfocus.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <xcb/xcb.h>

namespace korvalin {

namespace {
// The window that holds the X input focus, or XCB_NONE; false on another window system.
bool serverFocus(xcb_window_t* focus)
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return false;
    xcb_connection_t* connection = x11->connection();
    xcb_get_input_focus_reply_t* reply =
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    *focus = reply ? reply->focus : XCB_NONE;
    std::free(reply);
    return true;
}
} // namespace

bool holdsInputFocus(const QWidget* window)
{
    const QWindow* handle = window ? window->windowHandle() : nullptr;
    xcb_window_t focus = XCB_NONE;
    if (!handle || !serverFocus(&focus))
        return window && window->isActiveWindow();
    return focus == handle->winId();
}

QWidget* inputFocusHolder()
{
    xcb_window_t focus = XCB_NONE;
    if (!serverFocus(&focus) || focus == XCB_NONE)
        return nullptr;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (window->isVisible() && window->windowHandle() && window->windowHandle()->winId() == focus)
            return window;
    }
    return nullptr;
}

} // namespace korvalin

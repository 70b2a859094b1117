// Lets a close of the main window from the window system end the program while
// a message box is open, on every platform: Qt drops the close of a window that
// a modal box blocks before any event reaches the application (X11's
// WM_DELETE_WINDOW, Wayland's xdg_toplevel.close, Qt's own title-bar close
// button there, and the like). Every platform plugin hands its close on here.
#pragma once

#include <functional>
#include <memory>

class QWidget;

namespace korvalin {

class CloseWhileBlocked {
public:
    CloseWhileBlocked(QWidget* mainWindow, std::function<void()> onClose);
    ~CloseWhileBlocked();
    CloseWhileBlocked(const CloseWhileBlocked&) = delete;
    CloseWhileBlocked& operator=(const CloseWhileBlocked&) = delete;

private:
    class Handler; // Qt's private window-system event handler
    std::unique_ptr<Handler> m_handler;
};

} // namespace korvalin

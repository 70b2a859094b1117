// Lets a close of the main window from the window system end the program while
// a message box is open, on every platform: Qt drops the close of a window that
// a modal box blocks before any event reaches the application (X11's
// WM_DELETE_WINDOW, Wayland's xdg_toplevel.close, Qt's own title-bar close
// button there, and the like). Every platform plugin hands its close on here.
#pragma once

#include <QPointer>
#include <QWidget>
#include <qpa/qwindowsysteminterface_p.h>

#include <functional>

namespace korvalin {

class CloseWhileBlocked : public QWindowSystemEventHandler {
public:
    CloseWhileBlocked(QWidget* mainWindow, std::function<void()> onClose);
    ~CloseWhileBlocked() override;

    bool sendEvent(QWindowSystemInterfacePrivate::WindowSystemEvent* event) override;

private:
    QPointer<QWidget> m_mainWindow;
    std::function<void()> m_onClose;
};

} // namespace korvalin

#include "windowsystem/nomaximise.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include "windowsystem/waylandmaximise.h"

namespace korvalin {

namespace {

class MaximiseRefuser : public QObject {
public:
    explicit MaximiseRefuser(QWidget* window) : QObject(window), m_window(window) { window->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_window)
            return false;
        if (event->type() == QEvent::Show)
            watchRequests();
        if (event->type() == QEvent::WindowStateChange && (m_window->windowState() & Qt::WindowMaximized))
            m_window->setWindowState(m_window->windowState() & ~Qt::WindowMaximized);
        // weston's maximise key sizes an Xwayland window to the work area and
        // names no maximised state; a fixed-size window asks for its size back.
        // (Qt's Wayland platform keeps a window within its size limits itself,
        // but for a maximised configure, which watchRequests() takes back.)
        if (event->type() == QEvent::Resize && event->spontaneous() && isX11() && isFixedSize() &&
            m_window->size() != m_window->minimumSize())
            m_window->resize(m_window->minimumSize());
        return false;
    }

private:
    static bool isX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }
    bool isFixedSize() const { return m_window->minimumSize() == m_window->maximumSize(); }

    // Qt's own title bar on Wayland asks to maximise whatever the window's
    // flags, and the compositor then holds the window to the full screen size
    // with a protocol error; the request is taken back in the same call, before
    // Qt sends it.
    void watchRequests()
    {
        QWindow* handle = m_window->windowHandle();
        if (!handle || handle == m_watched)
            return;
        m_watched = handle;
        connect(handle, &QWindow::windowStateChanged, this, [handle](Qt::WindowState state) {
            if (state != Qt::WindowMaximized || !withdrawWaylandMaximise(handle))
                return;
            handle->setWindowStates(handle->windowStates() & ~Qt::WindowMaximized);
            // A maximise of the compositor's own (weston's key) comes as a configure
            // that Qt 6.8 (Debian 13) obeys; weston 14 takes an unmaximise only once
            // that frame is committed, so the request goes again after Qt has drawn it.
            QMetaObject::invokeMethod(
                handle, [handle] { withdrawWaylandMaximise(handle); }, Qt::QueuedConnection);
        });
    }

    QWidget* m_window;
    QWindow* m_watched = nullptr;
};

} // namespace

void refuseMaximising(QWidget* window)
{
    new MaximiseRefuser(window);
}

} // namespace korvalin

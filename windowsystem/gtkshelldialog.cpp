#include "windowsystem/gtkshelldialog.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include "windowsystem/waylandmodule.h"

namespace korvalin {

namespace {
bool isModalBox(const QWindow* window)
{
    return window->modality() != Qt::NonModal && window->transientParent();
}
} // namespace

GtkShellDialogs::GtkShellDialogs()
{
    if (QGuiApplication::platformName() != QLatin1String("wayland"))
        return;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    void* display = native ? native->nativeResourceForIntegration("wl_display") : nullptr;
    if (!display || !(m_wayland = waylandGlue()) || !(m_shell = m_wayland->bindGtkShell(display)))
        return;
    qApp->installEventFilter(this);
}

GtkShellDialogs::~GtkShellDialogs()
{
    for (const Marked& marked : std::as_const(m_marked))
        if (marked.gtk)
            m_wayland->releaseModal(marked.gtk);
    if (m_shell)
        m_wayland->destroyGtkShell(m_shell);
}

bool GtkShellDialogs::eventFilter(QObject* watched, QEvent* event)
{
    // Exposed: the compositor has configured the new surface and the box is
    // about to draw its first frame, so it is attached as it first appears.
    if (event->type() == QEvent::Expose || event->type() == QEvent::Hide) {
        if (auto* window = qobject_cast<QWindow*>(watched); window && isModalBox(window)) {
            if (event->type() == QEvent::Expose)
                markModal(window);
            else
                release(window);
        }
    }
    return QObject::eventFilter(watched, event);
}

void GtkShellDialogs::markModal(QWindow* window)
{
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    void* surface = native->nativeResourceForWindow("surface", window);
    if (!surface || m_marked.value(window).surface == surface)
        return;
    release(window);
    m_marked.insert(window, {m_wayland->markModal(m_shell, surface), surface});
}

void GtkShellDialogs::release(QWindow* window)
{
    const Marked marked = m_marked.take(window);
    if (marked.gtk)
        m_wayland->releaseModal(marked.gtk);
}

} // namespace korvalin

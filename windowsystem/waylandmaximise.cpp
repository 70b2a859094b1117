#include "windowsystem/waylandmaximise.h"

#include <QGuiApplication>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client-core.h>

#include "xdg-shell-client-protocol.h"

namespace korvalin {

bool withdrawWaylandMaximise(QWindow* window)
{
    if (QGuiApplication::platformName() != QLatin1String("wayland"))
        return false;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    void* toplevel = native ? native->nativeResourceForWindow("xdg_toplevel", window) : nullptr;
    if (!toplevel)
        return false;
    // Queued behind Qt's set_maximized in the same unflushed batch: the
    // compositor reads both at once and never configures the maximised state.
    xdg_toplevel_unset_maximized(static_cast<xdg_toplevel*>(toplevel));
    return true;
}

} // namespace korvalin

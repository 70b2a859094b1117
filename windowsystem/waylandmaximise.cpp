#include "windowsystem/waylandmaximise.h"

#include <QGuiApplication>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include "windowsystem/waylandmodule.h"

namespace korvalin {

bool withdrawWaylandMaximise(QWindow* window)
{
    const KorvalinWaylandGlue* wayland = waylandGlue();
    if (!wayland)
        return false;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    void* toplevel = native ? native->nativeResourceForWindow("xdg_toplevel", window) : nullptr;
    if (!toplevel)
        return false;
    // Queued behind Qt's set_maximized in the same unflushed batch: the
    // compositor reads both at once and never configures the maximised state.
    wayland->unsetMaximized(toplevel);
    return true;
}

} // namespace korvalin

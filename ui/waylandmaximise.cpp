#include "ui/waylandmaximise.h"

#include <QGuiApplication>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client-core.h>

#include "xdg-shell-client-protocol.h"

#include <dlfcn.h>

namespace korvalin {

namespace {

// The two calls of the client library that a request needs, taken from the copy Qt's
// Wayland platform has loaded: linked in, the library and its own dependencies were
// loaded and searched on every start, on X11 too (bench/README.md has the cost).
struct WaylandCalls {
    decltype(&wl_proxy_marshal_flags) marshalFlags = nullptr;
    decltype(&wl_proxy_get_version) getVersion = nullptr;
};

const WaylandCalls& waylandCalls()
{
    static const WaylandCalls calls = [] {
        WaylandCalls found;
        // NOLOAD: only the library that is already there; its handle is kept for good.
        if (void* library = ::dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_NOLOAD)) {
            found.marshalFlags =
                reinterpret_cast<decltype(&wl_proxy_marshal_flags)>(::dlsym(library, "wl_proxy_marshal_flags"));
            found.getVersion =
                reinterpret_cast<decltype(&wl_proxy_get_version)>(::dlsym(library, "wl_proxy_get_version"));
        }
        return found;
    }();
    return calls;
}

} // namespace

bool withdrawWaylandMaximise(QWindow* window)
{
    if (QGuiApplication::platformName() != QLatin1String("wayland"))
        return false;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    void* toplevel = native ? native->nativeResourceForWindow("xdg_toplevel", window) : nullptr;
    const WaylandCalls& wayland = waylandCalls();
    if (!toplevel || !wayland.marshalFlags || !wayland.getVersion)
        return false;
    // Queued behind Qt's set_maximized in the same unflushed batch: the
    // compositor reads both at once and never configures the maximised state.
    // (xdg_toplevel_unset_maximized, through the library's calls as found above.)
    auto* proxy = static_cast<wl_proxy*>(toplevel);
    wayland.marshalFlags(proxy, XDG_TOPLEVEL_UNSET_MAXIMIZED, nullptr, wayland.getVersion(proxy), 0);
    return true;
}

} // namespace korvalin

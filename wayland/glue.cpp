#include "wayland/glue.h"

#include <wayland-client.h>

#include <algorithm>
#include <cstring>

#include "gtk-shell-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace {

// The highest gtk_shell1 version whose requests this file knows (release came in 4).
constexpr std::uint32_t KnownVersion = 4;

struct Offer {
    std::uint32_t name = 0;
    std::uint32_t version = 0;
};

void global(void* data, wl_registry*, std::uint32_t name, const char* interface, std::uint32_t version)
{
    if (std::strcmp(interface, gtk_shell1_interface.name) == 0)
        *static_cast<Offer*>(data) = {name, version};
}

void globalRemove(void*, wl_registry*, std::uint32_t) {}

constexpr wl_registry_listener registryListener = {global, globalRemove};

// The registry is read on a queue of its own so that Qt's events are left alone;
// the shell then moves to the default queue, where its events, which the
// program does not listen to, are dropped.
void* bindGtkShell(void* displayObject)
{
    auto* display = static_cast<wl_display*>(displayObject);
    wl_event_queue* queue = wl_display_create_queue(display);
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue);
    wl_registry* registry = wl_display_get_registry(wrapper);
    Offer offer;
    wl_registry_add_listener(registry, &registryListener, &offer);
    wl_display_roundtrip_queue(display, queue);
    gtk_shell1* shell = nullptr;
    if (offer.name) {
        shell = static_cast<gtk_shell1*>(
            wl_registry_bind(registry, offer.name, &gtk_shell1_interface, std::min(offer.version, KnownVersion)));
        wl_display_roundtrip_queue(display, queue);
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(shell), nullptr);
    }
    wl_registry_destroy(registry);
    wl_proxy_wrapper_destroy(wrapper);
    wl_event_queue_destroy(queue);
    return shell;
}

void destroyGtkShell(void* shell)
{
    gtk_shell1_destroy(static_cast<gtk_shell1*>(shell));
}

void* markModal(void* shell, void* surface)
{
    gtk_surface1* gtk = gtk_shell1_get_gtk_surface(static_cast<gtk_shell1*>(shell), static_cast<wl_surface*>(surface));
    gtk_surface1_set_modal(gtk);
    return gtk;
}

void releaseModal(void* gtkSurface)
{
    auto* gtk = static_cast<gtk_surface1*>(gtkSurface);
    if (gtk_surface1_get_version(gtk) >= GTK_SURFACE1_RELEASE_SINCE_VERSION)
        gtk_surface1_release(gtk);
    else
        gtk_surface1_destroy(gtk);
}

void unsetMaximized(void* toplevel)
{
    xdg_toplevel_unset_maximized(static_cast<xdg_toplevel*>(toplevel));
}

constexpr KorvalinWaylandGlue Glue = {
    KorvalinWaylandGlueVersion, bindGtkShell, destroyGtkShell, markModal, releaseModal, unsetMaximized};

} // namespace

extern "C" __attribute__((visibility("default"))) const KorvalinWaylandGlue* korvalin_wayland_glue()
{
    return &Glue;
}

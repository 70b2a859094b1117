// The program's own Wayland requests, in a module that only a native Wayland session
// loads: on X11 and through Xwayland the program then loads neither the Wayland
// client library nor what it needs. Plain C types, so that the loader includes no
// Wayland header; every pointer is the Wayland object of the name given.
#pragma once

#include <cstdint>

extern "C" {

struct KorvalinWaylandGlue {
    std::uint32_t version; // KorvalinWaylandGlueVersion of the module
    // GNOME's gtk_shell1 bound on the display's connection (a wl_display), or null
    // where the compositor offers none.
    void* (*bindGtkShell)(void* display);
    void (*destroyGtkShell)(void* gtkShell);
    // A gtk_surface1 for the wl_surface, marked as its parent's modal dialog.
    void* (*markModal)(void* gtkShell, void* surface);
    void (*releaseModal)(void* gtkSurface);
    // xdg_toplevel.unset_maximized, queued behind what Qt has queued.
    void (*unsetMaximized)(void* xdgToplevel);
};

// The one symbol the module exports.
const KorvalinWaylandGlue* korvalin_wayland_glue();
}

inline constexpr std::uint32_t KorvalinWaylandGlueVersion = 1;
inline constexpr char KorvalinWaylandGlueSymbol[] = "korvalin_wayland_glue";

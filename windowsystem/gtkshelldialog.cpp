#include "windowsystem/gtkshelldialog.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client.h>

#include <algorithm>
#include <cstring>

#include "gtk-shell-client-protocol.h"

namespace korvalin {

namespace {
// The highest version whose requests this file knows (release came in 4).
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

// Binds gtk_shell1 on Qt's connection, or returns null where it is not offered.
// The registry is read on a queue of its own so that Qt's events are left alone;
// the shell then moves to the default queue, where its events, which the
// program does not listen to, are dropped.
gtk_shell1* bindGtkShell(wl_display* display)
{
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
    auto* display = static_cast<wl_display*>(native ? native->nativeResourceForIntegration("wl_display") : nullptr);
    if (!display || !(m_shell = bindGtkShell(display)))
        return;
    qApp->installEventFilter(this);
}

GtkShellDialogs::~GtkShellDialogs()
{
    for (const Marked& marked : std::as_const(m_marked))
        if (marked.gtk)
            gtk_surface1_release(marked.gtk);
    if (m_shell)
        gtk_shell1_destroy(m_shell);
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
    auto* surface = static_cast<wl_surface*>(native->nativeResourceForWindow("surface", window));
    if (!surface || m_marked.value(window).surface == surface)
        return;
    release(window);
    gtk_surface1* gtk = gtk_shell1_get_gtk_surface(m_shell, surface);
    gtk_surface1_set_modal(gtk);
    m_marked.insert(window, {gtk, surface});
}

void GtkShellDialogs::release(QWindow* window)
{
    const Marked marked = m_marked.take(window);
    if (!marked.gtk)
        return;
    if (gtk_surface1_get_version(marked.gtk) >= GTK_SURFACE1_RELEASE_SINCE_VERSION)
        gtk_surface1_release(marked.gtk);
    else
        gtk_surface1_destroy(marked.gtk);
}

} // namespace korvalin

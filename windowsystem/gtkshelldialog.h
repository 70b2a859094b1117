// Tells GNOME's compositor (mutter, through its gtk_shell1 protocol) that the
// program's modal boxes are modal dialogs of their parent: it then attaches
// each to the main window, gives it no entry of its own in the window switcher
// and the overview, and keeps the focus on it. Qt's Wayland platform does not
// speak the protocol.
#pragma once

#include <QHash>
#include <QObject>

class QWindow;
struct KorvalinWaylandGlue;

namespace korvalin {

class GtkShellDialogs : public QObject {
    Q_OBJECT
public:
    // Watches every window of the application; does nothing off Wayland or
    // where the compositor offers no gtk_shell1.
    // Made and destroyed while the application's connection to the compositor is open.
    GtkShellDialogs();
    ~GtkShellDialogs() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void markModal(QWindow* window);
    void release(QWindow* window);

    const KorvalinWaylandGlue* m_wayland = nullptr;
    void* m_shell = nullptr; // gtk_shell1
    // The compositor's handle for each shown box, and the surface it was made for:
    // Qt's Wayland platform makes a new surface each time a window is shown.
    struct Marked {
        void* gtk = nullptr;     // gtk_surface1
        void* surface = nullptr; // wl_surface
    };
    QHash<QWindow*, Marked> m_marked;
};

} // namespace korvalin
